// Draws what the status item and the menu's embedded views look like, offscreen and with fixture
// data, into PNG files in the folder given on the command line, so a change of their drawing can
// be looked at without a desktop.

#include "homebrew/service_formula_sources.h"
#include "homebrew/services_manager.h"
#include "menu/actions/service_toggles.h"
#include "menu/icon/menu_bar_icon.h"
#include "menu/icon/menu_bar_image_generator.h"
#include "menu/icon/tray_icon_fit.h"
#include "menu/views/header_view.h"
#include "menu/views/services_view.h"
#include "menu/views/stats_view.h"

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A services model that only shows what it is given.
class FixtureServices : public ServicesManager {
public:
  // The base class gets its inputs as callbacks: a fixed PHP formula, a fixed false and the given
  // names. The list is captured by value, so the callback stays valid after the caller's list is
  // gone.
  explicit FixtureServices(const QStringList& userServices)
      : ServicesManager({[] { return HomebrewFormula(QStringLiteral("php@8.2"), true); },
                         [] { return false; }, [userServices] { return userServices; }}) {}

  // Statuses are matched to formulae() by position, and a formula without one counts as missing,
  // so an empty list makes them all missing. With loaded false the first run is not marked
  // complete, which the loading picture needs.
  void show(const QList<Service::Status>& statuses, bool loaded) {
    QList<Service> services;
    const QList<HomebrewFormula> all = formulae();
    for (qsizetype index = 0; index < all.size(); ++index) {
      services.append(Service{all[index], statuses.value(index, Service::Status::missing)});
    }
    setServices(services);
    if (loaded) {
      markFirstRunComplete();
    }
  }

  // Both overrides do nothing, so a refresh or toggle request to this model leaves the given
  // statuses as they are.
  void reloadServicesStatus() override {}
  void toggleService(const QString&) override {}
};

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

// A failed write is reported on the standard output and the run goes on with the next picture.
void save(const QImage& image, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  if (!image.save(path)) {
    out() << "could not write " << path << Qt::endl;
    return;
  }
  out() << path << Qt::endl;
}

// The picture on a background, scaled up so its pixels can be seen.
QImage onBackground(const QImage& picture, const QColor& background, int scale) {
  // Two pixels of margin on each side, before scaling: a 22 by 22 picture at scale 4 gives a
  // canvas of (22 + 4) * 4 = 104 pixels a side.
  QImage canvas((picture.size() + QSize(4, 4)) * scale, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(background);
  QPainter painter(&canvas);
  // Without a smooth transform hint the painter enlarges by repeating pixels, so edges stay sharp.
  painter.drawImage(QRect(QPoint(2, 2) * scale, picture.size() * scale), picture);
  return canvas;
}

VersionNumber version(int major, int minor, int patch) {
  VersionNumber number;
  number.major = major;
  number.minor = minor;
  number.patch = patch;
  return number;
}

void renderIcons(const QDir& folder) {
  struct Variant {
    const char* name;
    StatusIconState state;
  };
  // The values follow the member order of StatusIconState. The first flag is set only for
  // icon_busy, the second is cleared only for icon_static, and the third is set only for the entry
  // with the full version.
  const Variant variants[] = {
      {"icon_php_8.3", {false, true, false, QStringLiteral("php"), version(8, 3, 4)}},
      {"icon_php_full_8.3.4", {false, true, true, QStringLiteral("php"), version(8, 3, 4)}},
      {"icon_elephant_8.1", {false, true, false, QStringLiteral("elephant"), version(8, 1, 27)}},
      {"icon_text_only_7.4", {false, true, false, QStringLiteral("none"), version(7, 4, 33)}},
      {"icon_unknown_type_8.2", {false, true, false, QStringLiteral("rocket"), version(8, 2, 0)}},
      {"icon_busy", {true, true, false, QStringLiteral("php"), version(8, 3, 4)}},
      {"icon_static", {false, false, false, QStringLiteral("php"), version(8, 3, 4)}},
  };
  for (const Variant& variant : variants) {
    const QString name = QString::fromUtf8(variant.name);
    const QImage drawn = statusImage(variant.state);
    save(onBackground(drawn, Qt::white, 4), folder, name + QStringLiteral("_menubar"));
    // The Linux tray at a common size, on a dark and a light panel.
    const QImage tray = trayPicture(variant.state);
    const QImage light = TrayIconFit::fitSquare(tray, Qt::white, 22);
    const QImage dark = TrayIconFit::fitSquare(tray, Qt::black, 22);
    // Each half is a 22 pixel icon plus margins, 26 pixels, times 4, so the canvas is 208 by 104
    // and the second half starts at 104. The 26 must change together with the 22 above. A new
    // QImage is not cleared, but the two halves cover it.
    QImage both(QSize(26 * 2, 26) * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&both);
    painter.drawImage(QPoint(0, 0), onBackground(light, QColor(0x30, 0x30, 0x34), 4));
    painter.drawImage(QPoint(26 * 4, 0), onBackground(dark, QColor(0xe8, 0xe8, 0xea), 4));
    // Painting has to be finished before the image is saved.
    painter.end();
    save(both, folder, name + QStringLiteral("_tray22"));
  }
}

// The fixed width comes before adjustSize(), which can then change only the height. Showing the
// widget and handling events lets pending layout work finish before the grab.
QImage grabbed(QWidget& widget, int width) {
  widget.resize(width, widget.sizeHint().height());
  widget.setFixedWidth(width);
  widget.adjustSize();
  widget.show();
  QApplication::processEvents();
  return widget.grab().toImage();
}

void renderServices(const QDir& folder) {
  const QStringList userServices{QStringLiteral("redis"), QStringLiteral("mailpit")};
  using S = Service::Status;

  // Here and below, the model is declared before its view, so it is destroyed after it.
  FixtureServices loading(userServices);
  loading.show({}, false);
  ServicesView loadingView(loading, 4);
  save(grabbed(loadingView, 320), folder, QStringLiteral("services_loading"));

  FixtureServices healthy(userServices);
  healthy.show({S::active, S::active, S::active, S::active, S::inactive}, true);
  ServicesView healthyView(healthy, 4);
  save(grabbed(healthyView, 320), folder, QStringLiteral("services_ok"));

  FixtureServices troubled(userServices);
  troubled.show({S::active, S::error, S::inactive, S::missing, S::active}, true);
  ServiceToggles toggles;
  // A toggle of redis still running while the picture is taken; let go of afterwards.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  // This work must run on another thread: on this one it would wait for a flag that is set only
  // after the picture. It holds its own share of the flag, which stays valid even if the work ends
  // after this function.
  const ServiceToggles::Work waitForRelease = [release](const HomebrewFormula&) {
    while (!*release) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  ServicesView troubledView(troubled, 4, toggles, waitForRelease);
  // Started after the view is built, so the view has to take up the running toggle before the
  // picture.
  toggles.toggle(HomebrewFormula(QStringLiteral("redis"), false), waitForRelease);
  save(grabbed(troubledView, 320), folder, QStringLiteral("services_trouble_busy"));
  *release = true;
}

void renderViews(const QDir& folder) {
  QWidget panel;
  auto* layout = new QVBoxLayout(&panel);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(0);
  auto* header = new HeaderView(HeaderViewModel{QStringLiteral("Global version: PHP 8.3.4")});
  header->setMinimumWidth(HeaderViewModel::versionHeaderMinimumWidth);
  layout->addWidget(header);
  layout->addWidget(new HeaderView(HeaderViewModel{QStringLiteral("Configuration")}));
  layout->addWidget(new StatsView(
      LimitsViewModel::of(QStringLiteral("512MB"), QStringLiteral("∞"), QStringLiteral("⚠️"))));
  save(grabbed(panel, 320), folder, QStringLiteral("header_and_limits"));
}

// The embedded views inside a real QMenu, between ordinary entries, as the status menu holds them.
void renderMenuSample(const QDir& folder) {
  const QStringList userServices{QStringLiteral("redis"), QStringLiteral("mailpit")};
  // Declared before the menu, so the menu and its embedded view are destroyed first.
  FixtureServices services(userServices);
  services.show({Service::Status::active, Service::Status::active, Service::Status::inactive,
                 Service::Status::active, Service::Status::active},
                true);
  QMenu menu;
  menu.addAction(HeaderView::makeAction(QStringLiteral("Global version: PHP 8.3.4"), &menu,
                                        HeaderViewModel::versionHeaderMinimumWidth));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Switch to PHP 8.3 (php)"))->setEnabled(false);
  menu.addAction(QStringLiteral("Switch to PHP 8.2 (php@8.2)"))
      ->setShortcut(QKeySequence("Ctrl+2"));
  menu.addSeparator();
  menu.addAction(ServicesView::makeAction(services, &menu));
  menu.addSeparator();
  menu.addAction(HeaderView::makeAction(QStringLiteral("Configuration"), &menu));
  menu.addAction(QStringLiteral("Locate PHP configuration file"))
      ->setShortcut(QKeySequence("Ctrl+C"));
  menu.addAction(QStringLiteral("Show phpinfo()"))->setShortcut(QKeySequence("Ctrl+I"));
  menu.addSeparator();
  menu.addAction(StatsView::makeAction(
      LimitsViewModel::of(QStringLiteral("512MB"), QStringLiteral("64MB"), QStringLiteral("∞")),
      &menu));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Quit"))->setShortcut(QKeySequence("Ctrl+Q"));
  menu.ensurePolished();
  menu.adjustSize();
  // show() returns at once, where exec() would wait until the menu is closed.
  menu.show();
  QApplication::processEvents();
  save(menu.grab().toImage(), folder, QStringLiteral("menu_sample"));
  menu.hide();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the QApplication is constructed, so this has to come first. A value
  // set by the caller is kept, which allows drawing on another platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  // By now QApplication has taken out the options it knows, such as -platform, so two entries mean
  // the program name and the folder.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    QTextStream(stderr) << "usage: corvane_render_pictures <output folder>" << Qt::endl;
    return 2;
  }
  QDir folder(arguments.at(1));
  // Makes the folder itself with any missing parents, and succeeds if it is already there.
  if (!folder.mkpath(QStringLiteral("."))) {
    QTextStream(stderr) << "cannot create " << arguments.at(1) << Qt::endl;
    return 1;
  }
  renderIcons(folder);
  renderServices(folder);
  renderViews(folder);
  renderMenuSample(folder);
  return 0;
}
