// The dialog-framework layer: what the window classes need from a dialog toolkit, mapped onto
// Qt Widgets once. A dialog makes its controls from its layout (ui/window/dialog_layouts.h):
// each control's window class and styles become a widget and its settings, placed in dialog
// units of the dialog's font and addressed by its resource id; window timers are started and
// stopped by id; colour answers (text colour over a brush) become palettes; message boxes go
// through a replaceable presenter. Thread rule: the GUI thread only. A Dialog owns its controls (Qt
// parent ownership).
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/window/dialog_layouts.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

// The window's colour as Qt's.
QColor QColorOf(RgbColour colour);

// A colour answer (the text colour, none: unchanged, drawn without a background of its own
// over the brush) as the widget's palette.
void ApplyColourRule(QWidget* widget, const ColourRule& rule);

// The dialog font: a chain of Japanese fonts at `point_size`.
QFont DialogFont(int point_size);
// The point size every dialog is shown at. The layouts were designed for faces whose kana are
// narrower than the IPA fonts'; at 8 points (the same dialog units with these fonts) every
// caption and the long date fit.
inline constexpr int kDialogPointSize = 8;

// Dialog units of a font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  QRect ToPixels(int x, int y, int width, int height) const;
  int ToPixelsX(int units) const { return (units * base_x_ + 2) / 4; }
  int ToPixelsY(int units) const { return (units * base_y_ + 4) / 8; }

 private:
  int base_x_;
  int base_y_;
};

// Where message boxes go. The product shows real modal boxes; tests record the texts.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows `text` over `owner` and returns when it has been closed.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
};
// The caption every message box has.
inline constexpr char kMessageCaption[] = "Kestrune";
// Replaces the presenter (null: the real boxes again). The presenter must outlive its use.
void SetMessagePresenter(MessagePresenter* presenter);
// A modal box owned by `owner`: caption "Kestrune", the text, an OK button only, no icon.
void MessageBoxOk(QWidget* owner, const QString& text);

// A control's text as UTF-8 for the window's rules. The text may be a password: the copy made
// on the way is wiped (the caller wipes the one returned).
std::string ControlTextUtf8(const QString& text);

// A control's resource id: a value of one of the dialogs' id enums (ui/control_ids.h).
class ResourceId {
 public:
  template <class Id>
  requires std::is_enum_v<Id>
  constexpr ResourceId(Id id) : value_(static_cast<int>(id)) {}  // implicit: ids read as names
  constexpr int value() const { return value_; }

 private:
  int value_;
};

// A dialog made from its layout, whose controls are addressed by id.
class Dialog : public QDialog {
  Q_OBJECT

 public:
  // Makes the dialog at the layout's size, with its caption, and its controls in the layout's
  // order (the tab order), each named by the layout's name for it; group boxes lie under the
  // controls they frame.
  Dialog(QWidget* parent, const DialogLayout& layout);

  // The window's icon, also shown by the layout's icon pictures.
  void SetIcon(const QIcon& icon);
  // The control with that id, or null.
  QWidget* Control(ResourceId id) const;
  template <class Widget>
  Widget* ControlAs(ResourceId id) const {
    return qobject_cast<Widget*>(Control(id));
  }
  void SetColours(ResourceId id, const ColourRule& rule) { ApplyColourRule(Control(id), rule); }
  // The ids of every numbered control.
  std::vector<int> ControlValues() const;
  void SetDialogBackground(const QColor& brush);
  void ShowControl(ResourceId id, bool shown);
  void EnableControl(ResourceId id, bool enabled);

  // Window timers: (re)starts timer `id` with the period; OnTimer(id) runs at each tick.
  void StartTimer(int id, int milliseconds);
  void StopTimer(int id);
  bool TimerRunning(int id) const;

 protected:
  virtual void OnTimer(int id) { (void)id; }
  void timerEvent(QTimerEvent* event) override;

 private:
  DialogUnits units_;
  std::map<int, QWidget*> controls_;
  std::vector<QWidget*> icon_pictures_;
  std::map<int, QBasicTimer> timers_;
};

}  // namespace kestrune::ui
