// Shared pieces of the control tests.
#include "Fixture.h"

#include "data/TableDefinitions.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// Builds the table on the test database's connection and copies onto it the attributes that the
// named definition gives each field and each lookup. The table comes back unopened, so a test can
// still set a filter, an index order or lookup fields before open().
std::unique_ptr<engine::Table> systemTable(TestDatabase& db, const QString& name, const QString& tableName)
{
    auto table = std::make_unique<engine::Table>(db.connection(), name, tableName);
    const data::TableDefinition& definition = data::tableDefinition(tableName);
    for (const data::FieldDefinition& field : definition.fields)
        table->setFieldAttributes(field.name, field.attributes);
    // Lookup names take their attributes here as well. The lookup fields themselves are added
    // afterwards by each test, through addLookupField.
    for (const data::LookupDefinition& lookup : definition.lookups)
        table->setFieldAttributes(lookup.name, lookup.attributes);
    return table;
}

void addDoctorLookup(engine::Dataset& dataset, const QString& name, const QString& keyField, engine::Dataset& doctors)
{
    // The lookup is 100 wide. It matches keyField against the doctors' CODIGO and shows the
    // doctor's NOME.
    dataset.addLookupField(name, 100, engine::LookupSpec{keyField, &doctors, u"CODIGO"_s, u"NOME"_s});
}

RecordingSource::RecordingSource(engine::Dataset* dataset) : source(dataset)
{
    // Each message the source reports is appended to errors, so a test can check that none or
    // exactly one was reported.
    source.setErrorReporter([this](const QString& message) { errors << message; });
}

TestWindow::TestWindow() : m_layout(new QVBoxLayout(this)), m_elsewhere(new QLineEdit(this))
{
    // The line edit sits first in the layout, so focusElsewhere always has a widget to move the
    // focus to, away from the control under test.
    m_layout->addWidget(m_elsewhere);
    resize(640, 480);
}

bool TestWindow::showActive()
{
    show();
    activateWindow();
    return QTest::qWaitForWindowActive(this);
}

void TestWindow::focusElsewhere()
{
    m_elsewhere->setFocus(Qt::OtherFocusReason);
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII letters and digits map to the Qt key of their upper-case code; for example 'v' is
        // 0x76, upper-cased to 0x56, which is Qt::Key_V. A space maps to Key_Space. Any other
        // character, such as 'Ú', goes out as Key_unknown, and the character itself travels as the
        // event text that the widget inserts.
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode())
                            : c == u' '                                ? Qt::Key_Space
                                                                       : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as PNG into memory through the buffer, with no file written.
    image.save(&buffer, "PNG");
    return bytes;
}
