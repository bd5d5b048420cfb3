/*
 * Fills the About box that the base class has made from its layout: icon, two text lines, the OK
 * button's action and the colours.
 */
#include "ui/qt/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "ui/control_ids.h"
#include "ui/window/window_colours.h"
#include "ui/window/window_texts.h"

namespace kestrune::ui {

CAboutDlg::CAboutDlg(QWidget* parent, const QIcon& icon) : Dialog(parent, kAboutBoxLayout) {
  SetIcon(icon);
  // The layout must hold these ids as labels and a push button, since ControlAs gives null for
  // another widget type and its results are used directly.
  ControlAs<QLabel>(AboutBoxId::kMakerLine)->setText(QString::fromUtf8(AboutMakerLine().c_str()));
  auto* contact = ControlAs<QLabel>(AboutBoxId::kContactLine);
  contact->setText(QString::fromUtf8(AboutContactLine().c_str()));
  contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(ControlAs<QPushButton>(AboutBoxId::kOkButton), &QPushButton::clicked, this,
          &QDialog::accept);

  SetDialogBackground(
      QColorOf(AboutBoxColour(AboutBoxId::kUnnumbered, ColourQuery::kDialog).brush));
  for (AboutBoxId id : {AboutBoxId::kMakerLine, AboutBoxId::kContactLine}) {
    SetColours(id, AboutBoxColour(id, ColourQuery::kStatic));
  }
}

}  // namespace kestrune::ui
