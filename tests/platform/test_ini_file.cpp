// Tests of the settings file: values stored as typed, other lines kept, lookups as Windows makes them,
// Windows-1252 bytes, and a write that cannot be made.
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void newFileHoldsValuesAsTyped()
    {
        QTemporaryDir dir;
        platform::IniFile ini(dir.filePath(u"LM.ini"_s));
        QCOMPARE(ini.readString(u"JULIE"_s, u"Executavel"_s, u"x"_s), u"x"_s);
        ini.writeString(u"JULIE"_s, u"Executavel"_s, u"c:\\programas\\julie\\mj.exe"_s);
        ini.writeString(u"CDR"_s, u"Versao"_s, u"0"_s);
        ini.writeString(u"CDR"_s, u"Imagens"_s, u"d:\\Radiografias; \"clínica\" %1 = ok"_s);
        ini.writeString(u"JULIE"_s, u"Executavel"_s, QString());
        QCOMPARE(bytesOf(ini.path()), QByteArray("[JULIE]\r\nExecutavel=\r\n\r\n[CDR]\r\nVersao=0\r\n"
                                                 "Imagens=d:\\Radiografias; \"cl\xednica\" %1 = ok\r\n"));
        QCOMPARE(ini.readString(u"CDR"_s, u"Imagens"_s), u"d:\\Radiografias; \"clínica\" %1 = ok"_s);
        QCOMPARE(ini.readString(u"JULIE"_s, u"Executavel"_s, u"x"_s), QString()); // present and empty
    }

    // A file another program wrote: blanks around keys and values, other cases, LF ends, comments.
    void readsWhatOtherProgramsWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"LM.ini"_s);
        writeBytes(path, "; settings\n[ julie ]\n  executavel =  /opt/julie/mj  \n;Versao=9\n[Cdr]\nVERSAO=1\n");
        platform::IniFile ini(path);
        QCOMPARE(ini.readString(u"JULIE"_s, u"Executavel"_s), u"/opt/julie/mj"_s);
        QCOMPARE(ini.readString(u"CDR"_s, u"Versao"_s), u"1"_s);
        QCOMPARE(ini.readString(u"JULIE"_s, u"Versao"_s, u"none"_s), u"none"_s);
        ini.writeString(u"CDR"_s, u"Versao"_s, u"0"_s);
        QCOMPARE(bytesOf(path), QByteArray("; settings\r\n[ julie ]\r\n  executavel =  /opt/julie/mj  \r\n;Versao=9\r\n"
                                           "[Cdr]\r\nVersao=0\r\n"));
    }

    // What Windows-1252 cannot hold is kept, the file then in UTF-8; a line break cannot start a new key.
    void nothingTypedIsLostOrInjected()
    {
        QTemporaryDir dir;
        platform::IniFile ini(dir.filePath(u"LM.ini"_s));
        ini.writeString(u"CDR"_s, u"Imagens"_s, u"/srv/Łódź/zdjęcia"_s);
        QCOMPARE(ini.readString(u"CDR"_s, u"Imagens"_s), u"/srv/Łódź/zdjęcia"_s);
        ini.writeString(u"CDR"_s, u"Executavel"_s, u"a\r\n[JULIE]\nExecutavel=b"_s);
        QCOMPARE(ini.readString(u"JULIE"_s, u"Executavel"_s, u"none"_s), u"none"_s);
    }

    // Text whose Windows-1252 bytes happen to be UTF-8 ("Ã©" is "é" there) is written so that it reads
    // back as it was, in the value written and in the file's other keys.
    void textThatLooksLikeUtf8ReadsBackAsWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"LM.ini"_s);
        platform::IniFile ini(path);
        ini.writeString(u"CDR"_s, u"Imagens"_s, u"Ã©"_s);
        QCOMPARE(ini.readString(u"CDR"_s, u"Imagens"_s), u"Ã©"_s);
        writeBytes(path, "[JULIE]\r\nNome=CL\xc3\x83\xc2\xa9\r\n");
        ini.writeString(u"CDR"_s, u"Versao"_s, u"1"_s);
        QCOMPARE(ini.readString(u"JULIE"_s, u"Nome"_s), u"CLÃ©"_s);
        ini.writeString(u"CDR"_s, u"Versao"_s, u"clínica"_s); // plain Windows-1252 when it reads back right
        QCOMPARE(bytesOf(path), QByteArray("[JULIE]\r\nNome=CL\xc3\xa9\r\n\r\n[CDR]\r\nVersao=cl\xednica\r\n"));
    }

    void writeThatCannotBeMadeIsAnError()
    {
        QTemporaryDir dir;
        platform::IniFile missingFolder(dir.filePath(u"gone/LM.ini"_s));
        QVERIFY_THROWS_EXCEPTION(platform::IniFileError, missingFolder.writeString(u"CDR"_s, u"Versao"_s, u"1"_s));
        QVERIFY(!QFile::exists(missingFolder.path()));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)

#include "test_ini_file.moc"
