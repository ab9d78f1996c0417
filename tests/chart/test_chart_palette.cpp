// Tests of the two palettes driven through their menu items: sizes, canal choices, "Normal",
// the restored pointers, the shared size, uncheckAll and the prosthesis submenus.
#include "chart/ChartTypes.h"
#include "chart/FindingsPalette.h"
#include "chart/PaletteMenus.h"
#include "chart/TreatmentPalette.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using chart::FindingsPalette;
using chart::TreatmentPalette;

namespace {

// The palettes as the top-view and first-consultation windows leave them when created.
struct Palettes {
    // Members are built in declaration order, so the treatment palette exists before the findings
    // palette and the two menus are given references to it; reordering these fields would hand
    // them an unconstructed object.
    TreatmentPalette treatment;
    FindingsPalette findings{treatment};
    chart::TreatmentPaletteMenu treatmentMenu{treatment};
    chart::FindingsPaletteMenu findingsMenu{findings};

    // Sets the state the "start" rows expect: size pointer 3 shown at size 3, class index 0 and
    // the decayed finding. The treatment palette so begins at colour 0, kind 0, radius 5 and
    // pointer 3, with only the size 3 item disabled.
    Palettes()
    {
        treatment.showPointer(chart::sizePointer(3));
        treatment.setPointerSize(3);
        treatment.chooseClass(0);
        findings.chooseFinding(FindingsPalette::Decayed);
    }

    // Chooses an item as the user does: an item with a submenu is clicked in its open menu.
    static QAction* find(const QMenu& menu, const QString& caption)
    {
        // Searches depth-first: each item is compared before its submenu is searched, so a caption
        // inside an earlier submenu is found before a later top-level item with the same text.
        // Returns null when no item anywhere matches.
        for (QAction* action : menu.actions()) {
            if (action->text() == caption)
                return action;
            if (action->menu())
                if (QAction* inner = find(*action->menu(), caption))
                    return inner;
        }
        return nullptr;
    }
    static bool choose(QMenu& menu, const QString& caption)
    {
        QAction* action = find(menu, caption);
        // A missing or disabled item makes choose return false, which chooseAll passes on, so the
        // QVERIFY2 in treatmentSequences fails instead of skipping the choice.
        if (!action || !action->isEnabled())
            return false;
        // An item without a submenu is triggered directly, even when it sits inside a submenu, so
        // no menu has to be shown.
        if (!action->menu()) {
            action->trigger();
            return true;
        }
        // An item that owns a submenu is clicked with the mouse in the shown menu. This works only
        // for top-level items: a nested owner is not among menu.actions(), so it yields false.
        const bool clicked = popUp(menu) && menu.actions().contains(action);
        if (clicked)
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        // The menu is closed whatever happened, so the next choice pops it up afresh.
        menu.close();
        return clicked;
    }
    static bool popUp(QMenu& menu)
    {
        // Pops up at a fixed point. qWaitForWindowExposed returns false if the menu never appears,
        // and choose treats that as a failed choice.
        menu.popup(QPoint(20, 20));
        return QTest::qWaitForWindowExposed(&menu);
    }
    // "F:" before a caption chooses it in the findings menu.
    bool chooseAll(const QStringList& captions)
    {
        for (const QString& caption : captions) {
            // "F:Tamanho 8" is chosen as "Tamanho 8" in the findings menu; mid(2) drops the two
            // prefix characters.
            const bool findingsItem = caption.startsWith(u"F:"_s);
            // Both branches are cast to QMenu& because the two menu types differ and the
            // conditional operator needs one common type.
            if (!choose(findingsItem ? static_cast<QMenu&>(findingsMenu) : static_cast<QMenu&>(treatmentMenu),
                        findingsItem ? caption.mid(2) : caption))
                return false;
        }
        return true;
    }
    // Both helpers look only in the treatment menu and dereference item() unchecked, so the
    // caption must exist there.
    bool enabled(const QString& caption) const { return treatmentMenu.item(caption)->isEnabled(); }
    bool checked(const QString& caption) const { return treatmentMenu.item(caption)->isChecked(); }
    // The size items of the treatment menu that are disabled.
    QList<int> disabledSizes() const
    {
        QList<int> sizes;
        // Walks sizes 1 to 9 through sizeCaption. In the fresh state only the current size, 3, is
        // disabled, which gives {3}.
        for (int size = 1; size <= 9; ++size)
            if (!enabled(chart::sizeCaption(size)))
                sizes.append(size);
        return sizes;
    }
};

// These captions are compared with the action text exactly, so their inner runs of spaces must
// stay as they are.
const QString Preto = u"Preto       -  Restaurar"_s;
const QString Limao = u"Limão      -  Exodontia"_s;
const QString Cinza = u"Cinza       -  Prótese"_s;
const QString Roxo = u".......         -  Rôxo"_s;
const QString SizeMenu = u"Tamanho  Ponteiro"_s;

} // namespace

class ChartPaletteTest : public QObject {
    Q_OBJECT
private slots:
    void treatmentSequences_data()
    {
        // Each row lists the choices made from a fresh Palettes and the treatment state expected
        // after them: colour, kind index, radius, pointer, the one checked top item, the disabled
        // sizes, and whether "Normal" and the size submenu are enabled.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<QString>("checkedTop");
        QTest::addColumn<QList<int>>("disabledSizes");
        QTest::addColumn<bool>("normalEnabled");
        QTest::addColumn<bool>("sizeMenuEnabled");

        QTest::newRow("start") << QStringList{} << 0 << 0 << 5 << 3 << Preto << QList<int>{3} << false << true;
        QTest::newRow("Classe IV") << QStringList{u"Classe IV"_s} << 0 << 3 << 5 << 3 << Preto << QList<int>{3} << false
                                   << true;
        // Across the rows the radius is two above the chosen size: size 1 gives 3, 3 gives 5, 7
        // gives 9 and 9 gives 11.
        QTest::newRow("Tamanho 1") << QStringList{u"Tamanho 1"_s} << 0 << 0 << 3 << 1 << Preto << QList<int>{1} << true
                                   << true;
        QTest::newRow("Tamanho 1, then a colour shows size 1 again")
            << QStringList{u"Tamanho 1"_s, Limao} << 65280 << 0 << 3 << 1 << Limao << QList<int>{1} << true << true;
        QTest::newRow("Normal after Tamanho 6")
            << QStringList{u"Tamanho 6"_s, u"Normal"_s} << 0 << 0 << 5 << 3 << Preto << QList<int>{3} << false << true;
        // The normal-size caption ends with a space. Choosing it after size 8 returns to the start
        // state, with "Normal" disabled again.
        QTest::newRow("Tamanho 3 disables Normal") << QStringList{u"Tamanho 8"_s, u"Tamanho 3 (N) "_s} << 0 << 0 << 5
                                                   << 3 << Preto << QList<int>{3} << false << true;
        QTest::newRow("Tamanho 9, then Exodontia")
            << QStringList{u"Tamanho 9"_s, Limao} << 65280 << 0 << 11 << 9 << Limao << QList<int>{9} << true << true;
        // A canal choice takes its own pointer (3 Canais 12, 1 Canal 14, Pulpotomia 10) and
        // disables the size submenu, while the radius keeps the current size.
        QTest::newRow("3 Canais") << QStringList{u"3 Canais"_s} << 16777215 << 7 << 5 << 12 << u"Endodontia"_s
                                  << QList<int>{3} << false << false;
        QTest::newRow("Pulpotomia") << QStringList{u"Pulpotomia"_s} << 16777215 << 9 << 5 << 10 << u"Endodontia"_s
                                    << QList<int>{3} << false << false;
        QTest::newRow("1 Canal") << QStringList{u"1 Canal"_s} << 16777215 << 5 << 5 << 14 << u"Endodontia"_s
                                 << QList<int>{3} << false << false;
        // The size survives an endodontia choice, and the size pointer comes back with the next colour.
        QTest::newRow("Tamanho 7, 2 Canais, Rôxo") << QStringList{u"Tamanho 7"_s, u"2 Canais"_s, Roxo} << 8388736 << 6
                                                   << 9 << 7 << Roxo << QList<int>{7} << true << true;
        // Size 7 keeps radius 9 under 4 Canais, but the pointer is the canal's 11, not 7.
        QTest::newRow("Tamanho 7, 4 Canais") << QStringList{u"Tamanho 7"_s, u"4 Canais"_s} << 16777215 << 8 << 9 << 11
                                             << u"Endodontia"_s << QList<int>{7} << false << false;
        // A class chosen after a canal leaves that state: kind 4, colour 0 and the size-3 pointer
        // come back.
        QTest::newRow("canal, then a class")
            << QStringList{u"2 Canais"_s, u"Classe V"_s} << 0 << 4 << 5 << 3 << Preto << QList<int>{3} << false << true;
        QTest::newRow("clicking Prótese makes silver current")
            << QStringList{Cinza} << 12632256 << 0 << 5 << 3 << Cinza << QList<int>{3} << false << true;
        QTest::newRow("1 Dente") << QStringList{Cinza, u"1 Dente"_s} << 12632256 << 0 << 5 << 3 << Cinza
                                 << QList<int>{3} << false << true;
        // The findings palette's sizes are the treatment palette's.
        QTest::newRow("findings Tamanho 8")
            << QStringList{u"F:Tamanho 8"_s} << 0 << 0 << 10 << 8 << Preto << QList<int>{8} << true << true;
        // The findings "Normal" resets the shared size to 3, just as the treatment one does.
        QTest::newRow("findings Normal") << QStringList{u"F:Tamanho 8"_s, u"F:Normal"_s} << 0 << 0 << 5 << 3 << Preto
                                         << QList<int>{3} << false << true;
        // The findings size items stay enabled during an endodontia choice; its pointer gives way.
        QTest::newRow("findings size during a canal choice")
            << QStringList{u"2 Canais"_s, u"F:Tamanho 5"_s} << 16777215 << 6 << 7 << 5 << u"Endodontia"_s
            << QList<int>{5} << true << false;
    }

    void treatmentSequences()
    {
        QFETCH(QStringList, choices);
        // Each row builds a fresh Palettes, so no state carries from one row to the next.
        Palettes p;
        QVERIFY2(p.chooseAll(choices), "an item was missing or disabled");
        QTEST(int(p.treatment.colour()), "colour");
        QTEST(p.treatment.kindIndex(), "kind");
        QTEST(p.treatment.radius(), "radius");
        QTEST(p.treatment.pointer(), "pointer");
        QFETCH(QString, checkedTop);
        // Exactly one of the five top items must be checked, the one named in checkedTop.
        for (const QString& top : {Preto, Limao, Cinza, u"Endodontia"_s, Roxo})
            QCOMPARE(p.checked(top), top == checkedTop);
        QTEST(p.disabledSizes(), "disabledSizes");
        QTEST(p.enabled(u"Normal"_s), "normalEnabled");
        QTEST(p.enabled(SizeMenu), "sizeMenuEnabled");
    }

    // The groups keep their own checks: a class stays checked while a canal is current and back.
    void groupsKeepTheirChecks()
    {
        Palettes p;
        // Class III, then 4 Canais, then the Limão colour, with each group keeping its check after
        // the current choice moves on.
        QVERIFY(p.chooseAll({u"Classe III"_s, u"4 Canais"_s, Limao}));
        QVERIFY(p.checked(u"Classe III"_s));
        QVERIFY(!p.checked(u"Classe I"_s));
        QVERIFY(p.checked(u"4 Canais"_s));
        // After Limão, 4 Canais stays checked within its group while the endodontia state is no
        // longer checked.
        QVERIFY(!p.treatment.isEndodonticsChecked());
        QVERIFY(p.chooseAll({u"2 Canais"_s}));
        QVERIFY(!p.checked(u"4 Canais"_s));
        // Choosing 2 Canais moves the canal check, and checkedCanalCode reports 2.
        QCOMPARE(p.treatment.checkedCanalCode(), std::optional<int>(2));
        // "1 Dente" stays checked from its first choice on.
        QVERIFY(!p.checked(u"1 Dente"_s));
        // The sequence never chooses "1 Dente" itself; choosing Prótese, then an arch, then a
        // class is enough to leave it checked.
        QVERIFY(p.chooseAll({Cinza, u"Inferior"_s, u"Classe I"_s}));
        QVERIFY(p.checked(u"1 Dente"_s));
    }

    // Resting the pointer on "Cinza - Prótese" opens its items and chooses nothing, nor does crossing
    // it on the way to the sizes; a click on it does.
    void hoverOverProteseChoosesNothing()
    {
        Palettes p;
        QMenu& menu = p.treatmentMenu;
        QVERIFY(Palettes::popUp(menu));
        QAction* cinza = p.treatmentMenu.item(Cinza);
        // Hovering over the Prótese item opens its submenu; QTRY_VERIFY polls until the submenu is
        // visible.
        QTest::mouseMove(&menu, menu.actionGeometry(cinza).center());
        QTRY_VERIFY(cinza->menu()->isVisible());
        // Gives the open submenu time before the pointer crosses Prótese toward the size submenu.
        QTest::qWait(50);
        QTest::mouseMove(&menu, menu.actionGeometry(p.treatmentMenu.item(SizeMenu)).center());
        QTRY_VERIFY(p.treatmentMenu.item(SizeMenu)->menu()->isVisible());
        // After hovering and crossing, the colour is still 0 and Preto is still checked.
        QCOMPARE(p.treatment.colour(), 0);
        QVERIFY(p.checked(Preto));
        QVERIFY(!p.checked(Cinza));
        // Only a click on the item itself makes silver current, giving the 12632256 expected in
        // the Prótese rows.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(cinza).center());
        QCOMPARE(p.treatment.colour(), 12632256);
        QVERIFY(p.checked(Cinza));
        menu.close();
    }

    void restoreCanalPointer()
    {
        Palettes p;
        // 2 Canais sets the canal pointer, then findings size 4 replaces it with 4.
        QVERIFY(p.chooseAll({u"2 Canais"_s, u"F:Tamanho 4"_s}));
        QCOMPARE(p.treatment.pointer(), 4);
        // With endodontia still checked, restoreCanalPointer brings back the 2 Canais pointer, 13.
        p.treatment.restoreCanalPointer();
        QCOMPARE(p.treatment.pointer(), 13);
        QVERIFY(p.chooseAll({Limao}));
        p.treatment.restoreCanalPointer(); // "Endodontia" no longer checked: nothing happens
        QCOMPARE(p.treatment.pointer(), 4);
    }

    void findingsSequences_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QStringList>("checked");
        // A fresh findings palette starts at colour 255 with only "Vermelho - Cariado" checked.
        QTest::newRow("start") << QStringList{} << 255 << QStringList{u"Vermelho - Cariado"_s};
        QTest::newRow("Azul") << QStringList{u"Azul         - Obturado"_s} << 16711680
                              << QStringList{u"Azul         - Obturado"_s};
        QTest::newRow("1 Dente") << QStringList{u"1 Dente"_s} << 12632256
                                 << QStringList{u"Cinza       - Prótese"_s, u"1 Dente"_s};
        // Unlike in the treatment menu, clicking the findings Prótese item leaves Amarelo current
        // and checked.
        QTest::newRow("opening Prótese changes nothing")
            << QStringList{u"Amarelo   - Desvitalizado"_s, u"Cinza       - Prótese"_s} << 65535
            << QStringList{u"Amarelo   - Desvitalizado"_s};
        // Choosing Cyan after "1 Dente" unchecks both Prótese and "1 Dente", so only Cyan stays
        // checked.
        QTest::newRow("uncheckAll after 1 Dente") << QStringList{u"1 Dente"_s, u"Cyan        - Incluso"_s} << 16776960
                                                  << QStringList{u"Cyan        - Incluso"_s};
        QTest::newRow("Verde") << QStringList{u"Verde       - Extraído"_s} << 32768
                               << QStringList{u"Verde       - Extraído"_s};
    }

    void findingsSequences()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, checked);
        Palettes p;
        // Choices go straight to the findings menu, so captions here carry no "F:" prefix.
        for (const QString& caption : choices)
            QVERIFY(Palettes::choose(p.findingsMenu, caption));
        QTEST(int(p.findings.colour()), "colour");
        // Every listed item must be checked exactly when its caption is in the row's checked list.
        for (const QString& caption :
             {u"Vermelho - Cariado"_s, u"Azul         - Obturado"_s, u"Verde       - Extraído"_s,
              u"Amarelo   - Desvitalizado"_s, u"Cinza       - Prótese"_s, u"1 Dente"_s, u"Cyan        - Incluso"_s})
            QCOMPARE(p.findingsMenu.item(caption)->isChecked(), checked.contains(caption));
        // The findings colour never touches the treatment colour.
        QCOMPARE(p.treatment.colour(), 0);
    }

    // The findings menu's "Tamanho 3 (N) " stays disabled; its "Normal" follows its own size choices.
    void findingsSizeItems()
    {
        Palettes p;
        auto& menu = p.findingsMenu;
        // In the findings menu the normal-size item is disabled from the start and stays so after
        // other sizes are chosen.
        QVERIFY(!menu.item(u"Tamanho 3 (N) "_s)->isEnabled());
        QVERIFY(!menu.item(u"Normal"_s)->isEnabled());
        QVERIFY(Palettes::choose(menu, u"Tamanho 6"_s));
        QVERIFY(menu.item(u"Tamanho 6"_s)->isEnabled());
        QVERIFY(!menu.item(u"Tamanho 3 (N) "_s)->isEnabled());
        QVERIFY(menu.item(u"Normal"_s)->isEnabled());
        // The findings size also enables the treatment "Normal", because the size is shared.
        QVERIFY(p.enabled(u"Normal"_s));
        QVERIFY(Palettes::choose(menu, u"Normal"_s));
        QVERIFY(!menu.item(u"Normal"_s)->isEnabled());
        // A size chosen in the treatment palette leaves the findings "Normal" as it was.
        QVERIFY(p.chooseAll({u"Tamanho 2"_s}));
        QVERIFY(!menu.item(u"Normal"_s)->isEnabled());
    }

    void archItems()
    {
        Palettes p;
        QSignalSpy treatmentArch(&p.treatment, &TreatmentPalette::archRequested);
        QSignalSpy findingsArch(&p.findings, &FindingsPalette::archRequested);
        // The treatment "Superior" item emits archRequested once with Arch::Upper and makes the
        // prosthesis colour current.
        QVERIFY(p.chooseAll({u"Superior"_s}));
        QCOMPARE(treatmentArch.size(), 1);
        QCOMPARE(treatmentArch[0][0].value<chart::Arch>(), chart::Arch::Upper);
        QCOMPARE(p.treatment.colour(), 12632256);
        p.findings.setArchItemsEnabled(false);
        QVERIFY(!p.findingsMenu.item(u"Superior"_s)->isEnabled());
        QVERIFY(!p.findingsMenu.item(u"Inferior"_s)->isEnabled());
        // Called directly while the arch items are disabled, it emits no signal and the findings
        // colour stays 255.
        p.findings.chooseArch(chart::Arch::Lower); // refused while disabled
        QCOMPARE(findingsArch.size(), 0);
        QCOMPARE(p.findings.colour(), 255);
        p.findings.setArchItemsEnabled(true);
        // Once the arch items are enabled again, the menu choice emits one signal and sets the
        // findings colour to 12632256.
        QVERIFY(Palettes::choose(p.findingsMenu, u"Inferior"_s));
        QCOMPARE(findingsArch.size(), 1);
        QCOMPARE(p.findings.colour(), 12632256);
    }

    void captionsAndHints_data()
    {
        // Each row pairs a treatment menu caption with the status tip its action should carry.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Preto") << Preto << u"Selecione para Dente Cariado"_s;
        QTest::newRow("Limão") << Limao << u"Selecione para Dente Obturado"_s;
        QTest::newRow("Cinza") << Cinza << u"Selecione para Dente Extraído"_s;
        QTest::newRow("size menu") << SizeMenu << u"Aumenta a dimensão do ponteiro"_s;
        QTest::newRow("Tamanho 1") << u"Tamanho 1"_s << u"1 ºTamanho para o Ponteiro de Dentes"_s;
        QTest::newRow("Tamanho 3") << u"Tamanho 3 (N) "_s << u"Tamanho Normal para o Ponteiro de Dentes"_s;
        QTest::newRow("Tamanho 9") << u"Tamanho 9"_s << u"9 ºTamanho para o Ponteiro de Dentes"_s;
        QTest::newRow("Normal") << u"Normal"_s << u"Dimensão Normal"_s;
    }

    void captionsAndHints()
    {
        QFETCH(QString, caption);
        Palettes p;
        QAction* action = p.treatmentMenu.item(caption);
        // A null action means item() found no such caption, so the row fails here instead of
        // crashing on the next line.
        QVERIFY(action);
        QTEST(action->statusTip(), "hint");
    }

    void menuOrder()
    {
        Palettes p;
        QStringList top;
        // Reads top-level actions only, writing separators as "-" so the comparison also checks
        // where they sit.
        for (QAction* action : p.treatmentMenu.actions())
            top.append(action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(top, (QStringList{Preto, Limao, Cinza, u"Endodontia"_s, Roxo, u"-"_s, SizeMenu, u"Normal"_s}));
        top.clear();
        for (QAction* action : p.findingsMenu.actions())
            top.append(action->isSeparator() ? u"-"_s : action->text());
        // The findings menu has six colour items and no endodontia or purple entry before its
        // separator.
        QCOMPARE(top, (QStringList{u"Vermelho - Cariado"_s, u"Azul         - Obturado"_s, u"Verde       - Extraído"_s,
                                   u"Amarelo   - Desvitalizado"_s, u"Cinza       - Prótese"_s,
                                   u"Cyan        - Incluso"_s, u"-"_s, SizeMenu, u"Normal"_s}));
    }
};

// QTEST_MAIN creates the application object the widgets and menus need and runs each private slot
// as a test.
QTEST_MAIN(ChartPaletteTest)
#include "test_chart_palette.moc"
