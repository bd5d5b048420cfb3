#include "ui/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "build_settings.h"

namespace kestrune::ui {

CAboutDlg::CAboutDlg(QWidget* parent, const QIcon& icon) : Dialog(parent, DialogFont(9), 171, 31) {
  setWindowTitle(QStringLiteral("Kestrune Version V2.0"));
  setWindowIcon(icon);
  auto* picture = AddControl(-1, "aboutIcon", new QLabel(this), 5, 5, 20, 20);
  picture->setPixmap(icon.pixmap(picture->size()));
  auto* maker = AddControl(1019, "makerLine", new QLabel(this), 33, 8, 107, 8);
  maker->setText(QString::fromUtf8("ケストルーン %1 © 2026 Brevanta")
                     .arg(QString::fromLatin1(build::kVersion)));
  auto* contact = AddControl(1020, "contactLine", new QLabel(this), 33, 19, 99, 10);
  contact->setText(QString::fromUtf8("お問合せ ") + QString::fromUtf8(build::kContactAddress));
  contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* ok = AddControl(1, "aboutOk", new QPushButton("OK", this), 146, 5, 22, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const QColor black = FromColorRef(0x000000);
  SetDialogBackground(black);
  SetColours(1019, {FromColorRef(0xFFFFFF), black});
  SetColours(1020, {FromColorRef(0x00FF00), black});
}

}  // namespace kestrune::ui
