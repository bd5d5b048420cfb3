#include "ui/qt/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "build_settings.h"
#include "ui/control_ids.h"
#include "ui/window/window_colours.h"
#include "ui/window/window_texts.h"

namespace kestrune::ui {

// At 8 points, as the main window: the IPA fonts are wider than the face the box was laid out
// for, and its two lines fit only so.
CAboutDlg::CAboutDlg(QWidget* parent, const QIcon& icon) : Dialog(parent, DialogFont(8), 171, 31) {
  setWindowTitle(QString::fromUtf8(kAboutBoxTitle));
  setWindowIcon(icon);
  auto* picture = AddControl(AboutBoxId::kUnnumbered, "aboutIcon", new QLabel(this), 5, 5, 20, 20);
  picture->setPixmap(icon.pixmap(picture->size()));
  auto* maker = AddControl(AboutBoxId::kMakerLine, "makerLine", new QLabel(this), 33, 8, 107, 8);
  maker->setText(QString::fromUtf8(AboutMakerLine().c_str()));
  auto* contact =
      AddControl(AboutBoxId::kContactLine, "contactLine", new QLabel(this), 33, 19, 99, 10);
  contact->setText(QString::fromUtf8(AboutContactLine().c_str()));
  contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* ok =
      AddControl(AboutBoxId::kOkButton, "aboutOk", new QPushButton("OK", this), 146, 5, 22, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  SetDialogBackground(
      QColorOf(AboutBoxColour(AboutBoxId::kUnnumbered, ColourQuery::kDialog).brush));
  for (AboutBoxId id : {AboutBoxId::kMakerLine, AboutBoxId::kContactLine}) {
    SetColours(id, AboutBoxColour(id, ColourQuery::kStatic));
  }
}

}  // namespace kestrune::ui
