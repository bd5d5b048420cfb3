// CAboutDlg: the About box, "Kestrune Version V<major>.<minor>": the icon, the product with its
// version and maker, and the contact line. Thread rule: the GUI thread only.
#pragma once

#include <QIcon>

#include "ui/qt/dialog_framework.h"

namespace kestrune::ui {

class CAboutDlg : public Dialog {
  Q_OBJECT

 public:
  CAboutDlg(QWidget* parent, const QIcon& icon);
};

}  // namespace kestrune::ui
