// Opens the six chart windows of a demo patient with marks of every kind, for looking at them (not a test).
// Usage: chart_demo [menu|findings] — "menu" also opens the treatment palette, "findings" the findings one.
#include "ChartFixture.h"

#include "chart/ChartTypes.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    ChartFixture f;
    f.start();
    auto& c = *f.charts;
    const QStringList steps{
        // Top view: every colour, a bigger disc, two canal marks.
        u"T:Classe II"_s,
        u"click:1:150:229"_s,
        u"T:Limão      -  Exodontia"_s,
        u"click:1:27:230"_s,
        u"T:1 Dente"_s,
        u"click:1:28:83"_s,
        u"T:2 Canais"_s,
        u"click:1:153:84"_s,
        u"T:.......         -  Rôxo"_s,
        u"click:1:52:28"_s,
        u"T:Tamanho 7"_s,
        u"T:Classe I"_s,
        u"click:1:98:12"_s,
        u"T:Normal"_s,
        u"T:Pulpotomia"_s,
        u"click:1:163:131"_s,
        // Lateral view.
        u"T:3 Canais"_s,
        u"click:2:95:45"_s,
        u"T:4 Canais"_s,
        u"click:2:72:160"_s,
        u"T:1 Canal"_s,
        u"click:2:185:40"_s,
        u"T:Limão      -  Exodontia"_s,
        u"click:2:18:140"_s,
        u"T:1 Dente"_s,
        u"click:2:242:60"_s,
        u"T:.......         -  Rôxo"_s,
        u"click:2:302:140"_s,
        u"T:Classe V"_s,
        u"click:2:332:62"_s,
        // 3D view.
        u"T:Classe III"_s,
        u"click:3:157:290"_s,
        u"T:1 Canal"_s,
        u"click:3:169:89"_s,
        u"T:Limão      -  Exodontia"_s,
        u"click:3:88:165"_s,
        u"T:1 Dente"_s,
        u"click:3:59:242"_s,
        u"T:Tamanho 5"_s,
        u"T:.......         -  Rôxo"_s,
        u"click:3:26:36"_s,
        u"T:Normal"_s,
        // Milk teeth.
        u"T:Limão      -  Exodontia"_s,
        u"click:4:200:100"_s,
        u"T:Classe I"_s,
        u"click:4:35:71"_s,
        u"T:Pulpotomia"_s,
        u"click:4:225:45"_s,
        u"T:1 Dente"_s,
        u"click:4:106:100"_s,
        u"T:2 Canais"_s,
        u"click:4:153:50"_s,
        // First consultation of the milk teeth: every finding.
        u"F:Vermelho - Cariado"_s,
        u"click:5:150:60"_s,
        u"F:Azul         - Obturado"_s,
        u"click:5:172:60"_s,
        u"F:Verde       - Extraído"_s,
        u"click:5:284:110"_s,
        u"F:Amarelo   - Desvitalizado"_s,
        u"click:5:38:53"_s,
        u"F:1 Dente"_s,
        u"click:5:104:118"_s,
        u"F:Cyan        - Incluso"_s,
        u"click:5:325:110"_s,
        // First consultation.
        u"F:Vermelho - Cariado"_s,
        u"click:6:72:150"_s,
        u"F:Azul         - Obturado"_s,
        u"click:6:45:60"_s,
        u"F:Verde       - Extraído"_s,
        u"click:6:383:50"_s,
        u"F:Amarelo   - Desvitalizado"_s,
        u"click:6:140:60"_s,
        u"F:1 Dente"_s,
        u"click:6:221:60"_s,
        u"F:Cyan        - Incluso"_s,
        u"F:Tamanho 6"_s,
        u"click:6:388:150"_s,
    };
    if (!f.run(steps))
        qFatal("a demo step failed");
    // Lay the windows out on the screen and show them; each redraws as it is shown.
    const QList<QPair<int, QPoint>> places{{1, {10, 30}},   {3, {210, 30}},  {2, {430, 30}},
                                           {4, {430, 280}}, {5, {840, 280}}, {6, {840, 30}}};
    for (const auto& [view, at] : places) {
        c.window(view).move(at);
        c.showChart(view);
    }
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTimer::singleShot(800, [&] {
        if (what == u"menu") {
            c.showChart(2);
            c.treatmentMenu().popup(c.window(2).mapToGlobal(QPoint(60, 120)));
        } else if (what == u"findings") {
            c.showChart(6);
            c.findingsMenu().popup(c.window(6).mapToGlobal(QPoint(60, 100)));
        }
    });
    std::printf("rows: %d\n", f.db.count(u"BDTR"_s));
    std::fflush(stdout);
    return app.exec();
}
