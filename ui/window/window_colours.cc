/*
 * Looks up the text colour and brush for a control from its id and the kind of query it makes. The
 * functions share no mutable state, and each has a fallback pair, so an id without a rule of its
 * own still gets a brush. An empty text colour tells the host to leave the text as it is.
 */
#include "ui/window/window_colours.h"

namespace kestrune::ui {
namespace {

constexpr RgbColour kPasswordText{88, 88, 88};
constexpr RgbColour kCaptionText{0, 225, 225};
constexpr RgbColour kCountText{0, 0, 255};

}  // namespace

ColourRule MainWindowColour(ControlId id, ColourQuery query) {
  switch (query) {
    case ColourQuery::kDialog:
      return {std::nullopt, kLightGrey};
    case ColourQuery::kOther:
      return {std::nullopt, kBlack};
    case ColourQuery::kEdit:
      // Applies to edit queries only: a disabled password box asks as a static, reaches the
      // default below and gets white text.
      if (id == ControlId::kEncryptPassword || id == ControlId::kDecryptPassword) {
        return {kPasswordText, kBlack};
      }
      return {kWhite, kBlack};
    case ColourQuery::kStatic:
      switch (id) {
        case ControlId::kEncryptMarker:
        case ControlId::kDecryptMarker:
          // Text and brush are the same green, so a marker shows as a solid block and its caption
          // cannot be read.
          return {kGreen, kGreen};
        case ControlId::kDeadlineLabel:
          return {kGreen, kBlack};
        case ControlId::kFileCountLabel:
          return {kBlack, kLightGrey};
        case ControlId::kPasswordCaption:
          return {kCaptionText, kBlack};
        case ControlId::kClipboardNotice:
          return {kWhite, kLightGrey};
        case ControlId::kFileCount:
          return {kCountText, kLightGrey};
        default:
          return {kWhite, kBlack};
      }
  }
  return {std::nullopt, kBlack};
}

ColourRule AboutBoxColour(AboutBoxId id, ColourQuery query) {
  // Both kinds are accepted, so a line keeps its colour whether its control asks as an edit or as
  // a static.
  if (query == ColourQuery::kStatic || query == ColourQuery::kEdit) {
    if (id == AboutBoxId::kMakerLine) return {kWhite, kBlack};
    if (id == AboutBoxId::kContactLine) return {kGreen, kBlack};
  }
  return {std::nullopt, kBlack};
}

ColourRule MasterKeyDialogColour(MasterKeyDialogId id, ColourQuery query) {
  if (query == ColourQuery::kEdit || query == ColourQuery::kStatic) {
    switch (id) {
      case MasterKeyDialogId::kKeyEdit:
      case MasterKeyDialogId::kKeyRepeatEdit:
        return {kRed, kBlack};
      case MasterKeyDialogId::kKeyLabel:
      case MasterKeyDialogId::kKeyRepeatLabel:
        return {kGreen, kBlack};
      // Unlisted controls get white text here, whereas the about box leaves theirs unchanged.
      default:
        return {kWhite, kBlack};
    }
  }
  return {std::nullopt, kBlack};
}

ColourRule NoticeColour(NoticeId id, ColourQuery query, RgbColour text_colour) {
  if (id == NoticeId::kText && (query == ColourQuery::kEdit || query == ColourQuery::kStatic)) {
    return {text_colour, kWhite};
  }
  // Also reached by the text box itself when it asks as anything but an edit or a static.
  return {std::nullopt, kGrey};
}

}  // namespace kestrune::ui
