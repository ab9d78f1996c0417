// grab_imaging DIR: saves pictures of the "Raios X" page, page 3 with the voice-note player, and the
// zoom windows fitted and at natural size, for a look; with --stay the windows stay open on screen.
#include "WorkingAppFixture.h"

#include "imaging/RadiographImage.h"
#include "imaging/RadiographPage.h"
#include "imaging/RadiographZoom.h"
#include "imaging/StoredPicture.h"
#include "imaging/VoiceNotePlayer.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Pending events are processed first so that page changes, resizes and popups are laid out and
// painted before the grab; each path is printed as saved or FAILED, so one run reports every
// picture.
void save(QWidget* widget, const QString& path)
{
    QCoreApplication::processEvents();
    const bool saved = widget->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
}

// A grey film with two bright teeth, as a scanned radiograph looks.
QImage film(int width, int height)
{
    // For 320 by 240 the teeth are centred at x 105.6 and 214.4, y 108, with radii 44.8 by 91.2;
    // the glow's radius of 70.4 reaches past the ellipse, so each tooth fades from bright to grey
    // at its edge.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(35, 35, 38));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    for (int tooth = 0; tooth < 2; ++tooth) {
        const QPointF centre(width * (0.33 + 0.34 * tooth), height * 0.45);
        QRadialGradient glow(centre, width * 0.22);
        glow.setColorAt(0, QColor(235, 235, 230));
        glow.setColorAt(0.7, QColor(150, 150, 150));
        glow.setColorAt(1, QColor(35, 35, 38));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, width * 0.14, height * 0.38);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // The folder is made absolute before the fixture exists, because the fixture changes the
    // current directory to its temporary one and a relative folder would then land there.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath();
    QDir().mkpath(folder);

    WorkingAppFixture f;
    const int nf = f.db.addPatient(u"ANA MARIA SILVA"_s);
    f.db.insert(u"RAIOX.DB"_s,
                {{u"NFRX"_s, nf},
                 {u"NUMIMG"_s, 1},
                 {u"IMAGEM"_s, imaging::bitmapData(film(320, 240))},
                 {u"NOTAS"_s, u"Periapical 36-37.\nLesão na raiz mesial do 36; reavaliar em 6 meses."_s}});
    // An empty sound file named after the new patient's number goes into the working directory,
    // where the fixture keeps sound files.
    QFile note(f.inWork(u"som%1.wav"_s.arg(nf)));
    note.open(QIODevice::WriteOnly);
    note.close();
    // If start-up fails, the tool returns 1 without saving any picture.
    if (!f.start())
        return 1;
    app::MainWindow& main = f.main();
    main.resize(880, 640);
    main.show();
    f.page(app::MainWindow::PageRaiosX);
    save(&main, folder + u"/page4.png"_s);
    f.page(app::MainWindow::PageAdicional);
    // The player is pointed at the patient before page 3 is saved.
    widget<imaging::VoiceNotePlayer>(&main, u"VoiceNotePlayer"_s)->pointAtPatient();
    save(&main, folder + u"/page3.png"_s);

    f.page(app::MainWindow::PageRaiosX);
    imaging::RadiographPage& page = *widget<imaging::RadiographPage>(&main, u"RadiographPage"_s);
    widget<QAction>(&page, u"zoomToScreenAction"_s)->trigger();
    save(page.latestZoom(), folder + u"/zoom_fitted.png"_s);
    widget<QAction>(&page, u"naturalSizeAction"_s)->trigger();
    // At 260 by 220 the window is smaller than the 320 by 240 film, so natural size cannot fit it.
    page.latestZoom()->resize(260, 220);
    save(page.latestZoom(), folder + u"/zoom_natural.png"_s);
    auto* menu = widget<QMenu>(&page, u"pictureMenu"_s);
    // The menu opens at the point 20,20 of the picture box, mapped to screen coordinates.
    menu->popup(widget<QWidget>(&page, u"pictureBox"_s)->mapToGlobal(QPoint(20, 20)));
    save(menu, folder + u"/menu.png"_s);
    // With --stay the menu is hidden and the zoom window moved before the event loop runs;
    // otherwise the tool returns 0 at once.
    if (application.arguments().contains(u"--stay"_s)) {
        menu->hide();
        page.latestZoom()->move(40, 360);
        return QApplication::exec();
    }
    return 0;
}
