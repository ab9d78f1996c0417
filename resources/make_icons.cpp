// Build step: writes the desktop icon set (hicolor PNGs of the product's logo) under the given folder.
#include "resources/ProductLogo.h"

#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: klv-make-icons PASTA\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = u"%1/hicolor/%2x%2/apps"_s.arg(root).arg(size);
        if (!QDir().mkpath(folder) || !resources::productLogo(size).save(folder + u"/klv.png"_s)) {
            std::fprintf(stderr, "klv-make-icons: não foi possível escrever em %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
