/*
 * Fills a fixed-layout dialog in its constructor: the icon, a maker line carrying the build's
 * version, a contact line and an OK button that closes it. It keeps no state of its own, so the
 * caller just constructs it and calls exec().
 */
#include "ui/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "build_settings.h"
#include "ui/control_ids.h"

namespace kestrune::ui {

CAboutDlg::CAboutDlg(QWidget* parent, const QIcon& icon) : Dialog(parent, DialogFont(9), 171, 31) {
  setWindowTitle(QStringLiteral("Kestrune Version V2.0"));
  setWindowIcon(icon);
  auto* picture = AddControl(AboutBoxId::kUnnumbered, "aboutIcon", new QLabel(this), 5, 5, 20, 20);
  // Read after AddControl has placed the label, since the pixmap is asked for at the label's size.
  picture->setPixmap(icon.pixmap(picture->size()));
  auto* maker = AddControl(AboutBoxId::kMakerLine, "makerLine", new QLabel(this), 33, 8, 107, 8);
  maker->setText(QString::fromUtf8("ケストルーン %1 © 2026 Brevanta")
                     .arg(QString::fromLatin1(build::kVersion)));
  auto* contact =
      AddControl(AboutBoxId::kContactLine, "contactLine", new QLabel(this), 33, 19, 99, 10);
  contact->setText(QString::fromUtf8("お問合せ ") + QString::fromUtf8(build::kContactAddress));
  // Lets the user select the contact text with the mouse and copy it.
  contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* ok =
      AddControl(AboutBoxId::kOkButton, "aboutOk", new QPushButton("OK", this), 146, 5, 22, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const QColor black = FromColorRef(0x000000);
  SetDialogBackground(black);
  SetColours(AboutBoxId::kMakerLine, {FromColorRef(0xFFFFFF), black});
  SetColours(AboutBoxId::kContactLine, {FromColorRef(0x00FF00), black});
}

}  // namespace kestrune::ui
