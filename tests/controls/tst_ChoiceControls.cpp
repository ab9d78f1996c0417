// Tests of the choice controls: check box, choice box, lookup list, choice group, picture box.
#include "ControlsTests.h"
#include "Fixture.h"

#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DBImage.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBRadioGroup.h"
#include "engine/EngineError.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using engine::DatasetState;

class ChoiceControlTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the stored TRMED value, the state the box should show for it, and the text
    // one click should store. A missing value shows as unchecked and empty, and a click turns it
    // into "True".
    void checkBoxWritesTrueAndFalse_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<bool>("shownChecked");
        QTest::addColumn<bool>("shownEmpty");
        QTest::addColumn<QString>("afterClick");
        QTest::newRow("not answered") << QVariant() << false << true << u"True"_s;
        QTest::newRow("yes") << QVariant(u"True"_s) << true << false << u"False"_s;
        QTest::newRow("no") << QVariant(u"False"_s) << false << false << u"True"_s;
    }

    void checkBoxWritesTrueAndFalse()
    {
        QFETCH(QVariant, before);
        QFETCH(bool, shownChecked);
        QFETCH(bool, shownEmpty);
        QFETCH(QString, afterClick);
        TestDatabase db;
        // For the missing case no TRMED is passed at all, so the column is left unset.
        db.addPatient(u"ANA"_s, before.isNull() ? QVariantMap() : QVariantMap{{u"TRMED"_s, before}});
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        controls::DBCheckBox box(u"Tratamento Médico"_s);
        box.setDataSource(&source);
        box.setDataField(u"TRMED"_s);
        QCOMPARE(box.isChecked(), shownChecked);
        QCOMPARE(box.isFieldEmpty(), shownEmpty);

        // One click puts the dataset into Edit and writes the text at once, before any post.
        box.click();
        QCOMPARE(patients->state(), DatasetState::Edit);
        QCOMPARE(patients->fieldByName(u"TRMED"_s).asString(), afterClick);
        QCOMPARE(box.isChecked(), afterClick == u"True"_s);
        patients->post();
        // Reading the row back through SQL confirms that the posted text reached the table.
        QCOMPARE(db.connection().select(u"select TRMED from Klvid"_s).value(0).value(0).toString(), afterClick);
    }

    // On the boolean ACTIVO field the box writes a real false value, not the text form used on
    // TRMED.
    void checkBoxOnABooleanField()
    {
        TestDatabase db;
        db.addDoctor(u"DR. SOUSA"_s, {}, true);
        auto doctors = systemTable(db, u"doctors"_s, u"MEDICO"_s);
        doctors->open();
        controls::DataSource source(doctors.get());
        controls::DBCheckBox box;
        box.setDataSource(&source);
        box.setDataField(u"ACTIVO"_s);
        QVERIFY(box.isChecked());
        box.click();
        QCOMPARE(doctors->fieldByName(u"ACTIVO"_s).value(), QVariant(false));
        QVERIFY(!box.isChecked());
    }

    void checkBoxStaysWhenTheEditIsAbandoned()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        // A beforeEdit handler that throws Abort refuses the edit. The box must fall back to
        // unchecked, the dataset stays in Browse, and the abort is not reported as an error.
        patients->events.beforeEdit = [](engine::Dataset&) { throw engine::Abort(); };
        patients->open();
        RecordingSource recording(patients.get());
        controls::DBCheckBox box;
        box.setDataSource(&recording.source);
        box.setDataField(u"COSPE"_s);
        box.click();
        QVERIFY(!box.isChecked());
        QCOMPARE(patients->state(), DatasetState::Browse);
        QVERIFY(recording.errors.isEmpty());
    }

    // A pick from the list, made here with the Down key, is written at once. Typed text is held
    // back until the focus leaves the box, and a cancel brings back the stored value.
    void choiceBoxWritesPicksAtOnceAndTypedTextWhenLeft()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s, {{u"ESTADO"_s, u"SOLTEIRO"_s}});
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        TestWindow window;
        auto* box = window.add(new controls::DBComboBox);
        box->setItems({u"SOLTEIRO"_s, u"CASADO"_s, u"DIVORCIADO"_s, u"VIÚVO"_s});
        box->setDataSource(&source);
        box->setDataField(u"ESTADO"_s);
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(window.showActive());

        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(patients->state(), DatasetState::Edit);
        QCOMPARE(patients->fieldByName(u"ESTADO"_s).asString(), u"CASADO"_s);

        box->lineEdit()->selectAll();
        // typeText is used because "VIÚVA" has a non-ASCII letter. The text is not one of the
        // items and is still taken.
        typeText(box, u"VIÚVA"_s);
        QCOMPARE(patients->fieldByName(u"ESTADO"_s).asString(), u"CASADO"_s);
        window.focusElsewhere();
        QCOMPARE(patients->fieldByName(u"ESTADO"_s).asString(), u"VIÚVA"_s);
        QCOMPARE(box->currentText(), u"VIÚVA"_s);

        patients->cancel();
        QCOMPARE(box->currentText(), u"SOLTEIRO"_s);
    }

    void lookupListStoresTheKey_data()
    {
        QTest::addColumn<bool>("throughLookupField");
        QTest::newRow("bound to the key field") << false;
        QTest::newRow("bound to the lookup field") << true;
    }

    void lookupListStoresTheKey()
    {
        QFETCH(bool, throughLookupField);
        TestDatabase db;
        const int sousa = db.addDoctor(u"DR. SOUSA"_s);
        db.addDoctor(u"DR. RETIRADO"_s, {}, false);
        const int lima = db.addDoctor(u"DR. LIMA"_s);
        db.addPatient(u"ANA"_s, {{u"MEDICO"_s, sousa}});
        auto doctors = systemTable(db, u"doctors"_s, u"MEDICO"_s);
        // The Activo filter hides DR. RETIRADO, so the list must offer only the rows the filtered
        // dataset holds.
        doctors->setFilter(u"Activo = 'True'"_s);
        doctors->setFiltered(true);
        doctors->open();
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        addDoctorLookup(*patients, u"MEDICO1"_s, u"MEDICO"_s, *doctors);
        patients->open();
        controls::DataSource patientSource(patients.get());
        controls::DataSource doctorSource(doctors.get());

        TestWindow window;
        auto* list = window.add(new controls::DBLookupComboBox);
        // When bound to the lookup field, the list gets its list source, key field and list field
        // from the lookup spec. Bound to MEDICO, it needs all three set by hand.
        if (throughLookupField) {
            list->setDataField(u"MEDICO1"_s);
        } else {
            list->setListSource(&doctorSource);
            list->setKeyField(u"CODIGO"_s);
            list->setListField(u"NOME"_s);
            list->setDataField(u"MEDICO"_s);
        }
        // In both cases the data source is set last.
        list->setDataSource(&patientSource);

        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, (QStringList{u"DR. SOUSA"_s, u"DR. LIMA"_s})); // the inactive doctor is not offered
        QCOMPARE(list->currentText(), u"DR. SOUSA"_s);
        QVERIFY(window.showActive());

        list->setFocus(Qt::OtherFocusReason);
        // Down moves from DR. SOUSA to the next item, DR. LIMA. This writes LIMA's number into
        // MEDICO, and the lookup field MEDICO1 follows it.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(patients->state(), DatasetState::Edit);
        QCOMPARE(patients->fieldByName(u"MEDICO"_s).asInteger(), lima);
        QCOMPARE(patients->fieldByName(u"MEDICO1"_s).asString(), u"DR. LIMA"_s);
        QCOMPARE(list->keyValue().toInt(), lima);

        patients->cancel();
        QCOMPARE(list->currentText(), u"DR. SOUSA"_s);

        // A doctor added and read in is offered at once.
        const int novo = db.addDoctor(u"DR. NOVO"_s);
        // Re-reading the doctors table brings the new doctor into the list as the third item, with
        // its number as the item data.
        doctors->refresh();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemData(2).toInt(), novo);
    }

    // The values M and F map to item indices 0 and 1. A missing value, or one that matches no
    // item, shows no button as chosen (-1).
    void choiceGroupStoresItsValues()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s, {{u"SEXO"_s, u"M"_s}});
        db.addPatient(u"RUI"_s);
        db.addPatient(u"ZÉ"_s, {{u"SEXO"_s, u"X"_s}});
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        TestWindow window;
        auto* group = window.add(new controls::DBRadioGroup(u"Sexo"_s));
        group->setItems({u"Masculino"_s, u"Feminino"_s}, {u"M"_s, u"F"_s});
        group->setDataSource(&source);
        group->setDataField(u"SEXO"_s);
        QVERIFY(window.showActive());
        QCOMPARE(group->itemIndex(), 0);

        // Clicking the second button, Feminino, writes its value "F".
        group->button(1)->click();
        QCOMPARE(patients->fieldByName(u"SEXO"_s).asString(), u"F"_s);
        QCOMPARE(group->itemIndex(), 1);
        patients->post();

        patients->next(); // no value
        QCOMPARE(group->itemIndex(), -1);
        patients->next(); // a value of no item
        QCOMPARE(group->itemIndex(), -1);
        // Back on the first patient, the posted "F" shows as item 1.
        patients->first();
        QCOMPARE(group->itemIndex(), 1);
    }

    void pictureBoxShowsTheGraphicField()
    {
        TestDatabase db;
        // There are two radiograph rows for the same NFRX: the first holds a 4 by 3 picture and
        // the second holds none.
        db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, 1}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, pngBytes(4, 3)}});
        db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, 1}, {u"NUMIMG"_s, 2}});
        auto radiographs = systemTable(db, u"radiographs"_s, u"RAIOX.DB"_s);
        radiographs->open();
        RecordingSource recording(radiographs.get());
        controls::DBImage image;
        image.setStretch(true);
        image.setDataSource(&recording.source);
        image.setDataField(u"IMAGEM"_s);
        QCOMPARE(image.picture().size(), QSize(4, 3));

        radiographs->next();
        QVERIFY(image.picture().isNull());
        // Loading PNG bytes on the second row succeeds, and the picture takes their size of 5 by
        // 7.
        QVERIFY(image.loadPicture(pngBytes(5, 7)));
        QCOMPARE(image.picture().size(), QSize(5, 7));
        radiographs->post();
        radiographs->first();
        // Clearing the first row's picture succeeds, leaves the box empty and reports no error.
        QVERIFY(image.clearPicture());
        QVERIFY(image.picture().isNull());
        QVERIFY(recording.errors.isEmpty());
    }
};

int runChoiceControlTests(int argc, char** argv)
{
    ChoiceControlTest test;
    // qExec returns the number of failed tests.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChoiceControls.moc"
