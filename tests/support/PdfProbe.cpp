// PDF reading through poppler's command-line tools.
#include "tests/support/PdfProbe.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace {

// Starts the program, waits up to a minute and returns what it wrote to standard output, decoded
// as UTF-8. The exit code is not checked, so a failing or missing tool shows up to callers only as
// little or no text.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString& path)
{
    // The "-" output name sends the text to standard output, where run collects it.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

QList<QSizeF> pdfPageSizes(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("9999"), path});
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    QList<QSizeF> sizes;
    // A point is 1/72 inch and an inch is 25.4 mm, so an A4 page of 595.28 x 841.89 pts rounds to
    // 210 x 297.
    auto mm = [](double points) { return std::round(points * 25.4 / 72); };
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(mm(m.captured(1).toDouble()), mm(m.captured(2).toDouble())));
    }
    return sizes;
}

bool pdfPageToPng(const QString& path, int page, const QString& pngPath, int dpi)
{
    // pdftoppm takes an output stem and adds ".png" itself under -singlefile, so four characters
    // are cut: "p1.png" gives "p1".
    QString stem = pngPath;
    stem.chop(4);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), QString::number(dpi),
                   QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
                   stem});
    // True only when pdftoppm ended within a minute with code 0 and the expected file exists.
    return process.waitForFinished(60000) && process.exitCode() == 0 && QFile::exists(pngPath);
}
