/*
 * Builds the About dialog on a grid: the icon spans rows 0 to 2 of column 0, and column 1 holds
 * the product name, the version and the SQLite and Boost.Locale credits. The N_ captions are
 * translated by the single TranslateForm call near the end, the credits are marked to stay as
 * written, and the version text is set only after that call. A mouse press anywhere in the dialog
 * accepts it.
 */
#include "app/AboutFrm.h"

#include <sqlite3.h>

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <boost/version.hpp>

#include "app/FormTranslation.h"
#include "app/Pictures.h"
#include "base/Translation.h"
#include "base/u_Function.h"

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(N_("About"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(8);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  // The bundled picture is used only when the application has no window icon, so the box normally
  // shows the icon of the program's windows.
  const QIcon icon = QApplication::windowIcon().isNull()
                         ? QIcon(Picture(QStringLiteral("appIcon.png")))
                         : QApplication::windowIcon();
  ProgramIcon->setPixmap(icon.pixmap(64, 64));
  grid->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);

  ProductName = new QLabel(N_("Gatewarden -KV60"), this);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  QFont big = ProductName->font();
  // Scaled from the current size, so the name is 1.5 times the default: a 9-point font becomes
  // 13.5 points.
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  ProductName->setFont(big);
  grid->addWidget(ProductName, 0, 1);

  Version = new QLabel(this);
  Version->setObjectName(QStringLiteral("Version"));
  grid->addWidget(Version, 1, 1);

  // Credits name the parts by their own names: they are not translated.
  DatabaseCredit =
      new QLabel(QStringLiteral("SQLite %1").arg(QString::fromLatin1(sqlite3_libversion())), this);
  DatabaseCredit->setObjectName(QStringLiteral("DatabaseCredit"));
  gw::KeepUntranslated(DatabaseCredit);
  grid->addWidget(DatabaseCredit, 3, 1);
  // BOOST_VERSION packs major * 100000 + minor * 100 + patch. The first division gives the major
  // number, and (value / 100) % 1000 gives the minor; the patch level is not shown.
  TranslationCredit = new QLabel(QStringLiteral("GNU gettext catalogues, Boost.Locale %1.%2")
                                     .arg(BOOST_VERSION / 100000)
                                     .arg(BOOST_VERSION / 100 % 1000),
                                 this);
  TranslationCredit->setObjectName(QStringLiteral("TranslationCredit"));
  gw::KeepUntranslated(TranslationCredit);
  grid->addWidget(TranslationCredit, 4, 1);
  // Row 2 stays empty as a 12-pixel gap between the version and the credits, and the icon's span
  // ends there.
  grid->setRowMinimumHeight(2, 12);

  gw::TranslateForm(this);
  // Set after TranslateForm: the label is still empty then, so no source text is kept for it, and
  // the combined text with the version number is never looked up in the catalogue.
  Version->setText(_("Ver: ") + AppVersion);
  // Measured after translation so that the translated captions fit, and never smaller than 340 by
  // 170.
  setFixedSize(sizeHint().expandedTo(QSize(340, 170)));
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  accept();
}
