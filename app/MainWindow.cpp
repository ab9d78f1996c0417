// The main window: its menus, tool bar, navigator and pages, and what happens on a page change or a move.
#include "app/MainWindow.h"

#include "appointments/widgets/AppointmentBookWindow.h"

#include "app/BackupCommands.h"
#include "app/KlvApplication.h"
#include "app/MedicalAlertStrip.h"
#include "app/ParadoxImportCommand.h"
#include "app/TabbedNotebook.h"
#include "app/WindowPlacement.h"
#include "app/pages/AccountPage.h"
#include "app/pages/AdditionalPage.h"
#include "app/pages/ClinicalHistoryPage.h"
#include "app/pages/PageWidgets.h"
#include "app/pages/PatientPage.h"
#include "app/pages/PlansPage.h"
#include "app/pages/ProsthesisPage.h"
#include "app/pages/TreatmentsPage.h"
#include "chart/ArchCommands.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "chart/PanoramicView.h"
#include "controls/Colors.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "data/views/LogViewer.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "imaging/ImagingLink.h"
#include "imaging/ImagingLinkSettings.h"
#include "imaging/RadiographPage.h"
#include "imaging/RadiographZoom.h"
#include "imaging/VoiceNotePlayer.h"
#include "mailing/MailingExport.h"
#include "platform/Dialogs.h"
#include "platform/HelpViewer.h"
#include "platform/IniFile.h"
#include "platform/Links.h"
#include "printout/PrintoutWindow.h"
#include "resources/ToolBarPictures.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "settings/ClinicSettings.h"
#include "settings/DoctorsEditor.h"
#include "settings/ReferenceTableEditor.h"
#include "statistics/ProductionStatistics.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Button = controls::DBNavigator::Button;

namespace app {

namespace {

QString webPage()
{
    // A non-empty environment value replaces the built-in page.
    const QString configured = qEnvironmentVariable("KLV_WEB_PAGE");
    return configured.isEmpty() ? u"https://www.lumeda.pt/"_s : configured;
}

QString supportAddress()
{
    // Likewise, a non-empty environment value replaces the built-in support address.
    const QString configured = qEnvironmentVariable("KLV_SUPPORT_MAIL");
    return configured.isEmpty() ? u"suporte@lumeda.pt"_s : configured;
}

// A tool-bar picture that shows what the button opens, its short label beneath.
QIcon toolIcon(resources::ToolPicture picture, const QString& label)
{
    // The label is drawn into the picture itself, beneath the drawing.
    return QIcon(QPixmap::fromImage(resources::toolBarPicture(picture, label)));
}

// The package's version as the title shows it: a fifth number, the build, in brackets ("2.9.9.7(.5)").
QString titleVersion(const QString& version)
{
    const QStringList numbers = version.split(u'.');
    if (numbers.size() <= 4)
        return version;
    return numbers.mid(0, 4).join(u'.') + u"(."_s + numbers.mid(4).join(u'.') + u')';
}

} // namespace

MainWindow::MainWindow(KlvApplication& application) : m_app(application)
{
    setObjectName(u"MainWindow"_s);
    setWindowTitle(u"KLV %1 - "_s.arg(titleVersion(QStringLiteral(KLV_VERSION))));

    m_statusHint = new QLabel(this);
    m_statusHint->setObjectName(u"statusHint"_s);
    m_brandLabel = new QLabel(u"LUMEDA"_s, this);
    m_brandLabel->setObjectName(u"brandLabel"_s);
    m_brandLabel->setFrameShape(QFrame::Panel);
    m_brandLabel->setFrameShadow(QFrame::Sunken);
    // The hint label takes the stretch, and the brand label is permanent, so temporary status
    // messages never cover it.
    statusBar()->addWidget(m_statusHint, 1);
    statusBar()->addPermanentWidget(m_brandLabel);

    // The sources exist before the pages and grid that bind to them. Their datasets are only
    // attached in dataModuleReady.
    m_patientsSource = new controls::DataSource(this);
    m_materialsSource = new controls::DataSource(this);
    m_radiographsSource = new controls::DataSource(this);
    m_treatmentsSource = new controls::DataSource(this);
    m_plansSource = new controls::DataSource(this);
    m_patientsSource->setObjectName(u"patientsSource"_s);
    m_materialsSource->setObjectName(u"materialsSource"_s);
    m_radiographsSource->setObjectName(u"radiographsSource"_s);
    m_treatmentsSource->setObjectName(u"treatmentsSource"_s);
    m_plansSource->setObjectName(u"plansSource"_s);
    // A dataset error on any of the five sources is shown through the application's message
    // dialog.
    for (controls::DataSource* source :
         {m_patientsSource, m_materialsSource, m_radiographsSource, m_treatmentsSource, m_plansSource})
        source->setErrorReporter([this](const QString& message) { m_app.services().dialogs.message(message); });

    // The order matters. The tool bar mirrors menu items made in buildMenus and creates the
    // placement used just below, and the pages bind to the sources made above.
    buildMenus();
    buildToolBar();
    buildPages();
    m_placement->fitMainWindow();

    // The menus' shortcuts win over the keys the boxes of this window use themselves (Ctrl+Z).
    qApp->installEventFilter(this);

    // Creation: page 0 selected, and the sound file of the last recording gone.
    m_notebook->setCurrentIndex(PageFicha);
    QFile::remove(QDir::current().absoluteFilePath(u"OK1.WAV"_s));
}

MainWindow::~MainWindow() = default;

data::DataModule& MainWindow::dm()
{
    // Valid only once the data module exists. Commands reachable before then check hasDataModule
    // first.
    return m_app.dataModule();
}

void MainWindow::guard(const std::function<void()>& command)
{
    // Runs a command so that a cancelled operation (Abort) ends quietly and an engine error is
    // shown with its details. Other exceptions pass through.
    try {
        command();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_app.services().dialogs.detailedMessage(error.message(), error.details());
    }
}

// ---- menus and tool bar -------------------------------------------------------------------

void MainWindow::buildMenus()
{
    // Makes a menu item with its status-bar hint and optional shortcut.
    auto item = [this](QMenu* menu, const QString& caption, const QString& hint = {},
                       const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setStatusTip(hint);
        action->setShortcut(shortcut);
        // The application's function keys work from every one of its windows (the charts above all).
        if (!shortcut.isEmpty() && shortcut[0].key() >= Qt::Key_F1 && shortcut[0].key() <= Qt::Key_F12)
            action->setShortcutContext(Qt::ApplicationShortcut);
        return action;
    };
    // An item whose window is made after the main window: shown, usable once that window is ready.
    auto pending = [](QAction* action) {
        // Disabled until the matching ready call (agendaReady, taskManagerReady, printoutReady)
        // enables it.
        action->setEnabled(false);
        return action;
    };

    m_actionsMenu = menuBar()->addMenu(u"&Acções"_s);
    m_actionsMenu->setObjectName(u"actionsMenu"_s);
    m_actionsMenu->menuAction()->setStatusTip(
        u"Activa a janela de Mensagens para Comunicar com outros Computadores na Rede."_s);
    m_printItem = pending(item(m_actionsMenu, u"&Imprimir"_s, u"Imprime a Informação deste paciente"_s));
    m_printItem->setObjectName(u"printItem"_s);
    QMenu* settingsMenu = m_actionsMenu->addMenu(u"Parâmetros"_s);
    connect(item(settingsMenu, u"&Empresa"_s, u"Abre o ecrân dos Parâmetros da empresa"_s), &QAction::triggered, this,
            [this] { openClinicSettings(); });
    connect(item(settingsMenu, u"&Médicos..."_s, u"Médicos da clínica, as suas passwords da agenda"_s),
            &QAction::triggered, this, [this] {
                // Each editor is made once and shown again while its QPointer still holds it.
                openReferenceEditor(m_doctorsEditor, [this] { return new settings::DoctorsEditor(dm(), this); });
            });
    connect(item(settingsMenu, u"E&xames..."_s, u"Códigos e descrições dos exames"_s), &QAction::triggered, this,
            [this] {
                openReferenceEditor(m_proceduresEditor, [this] { return new settings::ProceduresEditor(dm(), this); });
            });
    connect(item(settingsMenu, u"&Convenções..."_s, u"Convenções e sistemas de saúde"_s), &QAction::triggered, this,
            [this] {
                openReferenceEditor(m_healthSystemsEditor,
                                    [this] { return new settings::HealthSystemsEditor(dm(), this); });
            });
    m_imagingSettingsItem = item(settingsMenu, u"&Configuração Raio X"_s);
    m_imagingSettingsItem->setObjectName(u"imagingSettingsItem"_s);
    connect(m_imagingSettingsItem, &QAction::triggered, this, [this] { openImagingLinkSettings(); });
    connect(item(settingsMenu, u"Visão Panorãmica"_s, {}, QKeySequence(Qt::Key_F8)), &QAction::triggered, this,
            [this] { openPanoramicView(); });
    m_milkTeethItem = item(settingsMenu, u"Dentição de Leite (visão pan.)"_s);
    m_milkTeethItem->setObjectName(u"milkTeethItem"_s);
    // Checkable, and its state is read when the panoramic view opens.
    m_milkTeethItem->setCheckable(true);
    // The voice item runs closeTreatmentCharts, which closes and places the treatment charts.
    connect(item(settingsMenu, u"Voz"_s), &QAction::triggered, this, [this] { closeTreatmentCharts(); });
    connect(item(settingsMenu, u"Gravar posição dos ecrãns"_s), &QAction::triggered, this,
            [this] { saveWindowPositions(); });
    connect(item(settingsMenu, u"Limpar posições dos ecrans"_s), &QAction::triggered, this,
            [this] { forgetWindowPositions(); });
    connect(item(m_actionsMenu, u"&Procura"_s, u"Pesquisa de paciente"_s, QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, [this] { openQuickSearch(); });
    connect(item(m_actionsMenu, u"Procura Avançada"_s), &QAction::triggered, this, [this] { openAdvancedSearch(); });
    m_agendaItem = pending(item(m_actionsMenu, u"&Agenda"_s, u"Agenda para Médico"_s, QKeySequence(Qt::Key_F7)));
    m_agendaItem->setObjectName(u"agendaItem"_s);
    m_agendaItem->setShortcutContext(Qt::ApplicationShortcut); // F7 from every window
    connect(m_agendaItem, &QAction::triggered, this, [this] { openAgenda(); });
    m_appointmentBookItem = item(m_actionsMenu, u"&Marcações..."_s, u"Marcações das consultas de cada médico"_s);
    m_appointmentBookItem->setObjectName(u"appointmentBookItem"_s);
    connect(m_appointmentBookItem, &QAction::triggered, this, [this] { openAppointmentBook(); });
    m_mailingsItem =
        item(m_actionsMenu, u"Mailling&s"_s, u"Cria um Ficheiro de exportação para Word/Access/Excell para Maillings"_s,
             QKeySequence(Qt::Key_F9));
    m_mailingsItem->setObjectName(u"mailingsItem"_s);
    m_mailingsItem->setShortcutContext(Qt::ApplicationShortcut); // F9 from every window
    connect(m_mailingsItem, &QAction::triggered, this, [this] { openMailingExport(); });
    QMenu* gridsMenu = m_actionsMenu->addMenu(u"&Grelhas"_s);
    for (const auto& [caption, hint, page] :
         {std::tuple{u"&Pacientes"_s, u"Página da Grelha com a Informação de todos os Pacientes"_s, PageLista},
          std::tuple{u"&Tratamentos"_s, u"Página dos Tratamentos"_s, PageTratamentos},
          std::tuple{u"Pl&anos de Tratamento"_s, u"Página dos Planos de Tratamento"_s, PagePlanos}}) {
        // Copied to a plain variable so the lambda can capture it by value.
        const int target = page;
        connect(item(gridsMenu, caption, hint), &QAction::triggered, this, [this, target] {
            // The page's entry actions run even when it is already the current page.
            QSignalBlocker block(m_notebook);
            // The signal blocker stops pageChanged, so enterPage runs exactly once, explicitly,
            // even when the index does not change.
            m_notebook->setCurrentIndex(target);
            enterPage(target);
        });
    }
    QMenu* orderMenu = m_actionsMenu->addMenu(u"&Ordenar"_s);
    m_orderByNameItem = item(orderMenu, u"&Nome"_s, u"Ordenação da Base de Dados por Nome do Paciente"_s);
    m_orderByNameItem->setObjectName(u"orderByNameItem"_s);
    m_orderByNumberItem =
        item(orderMenu, u"N&úmero de Ficha"_s, u"Ordenação da Base de Dados por Número de Ficha do Paciente"_s);
    m_orderByNumberItem->setObjectName(u"orderByNumberItem"_s);
    m_orderByNameItem->setCheckable(true);
    m_orderByNumberItem->setCheckable(true);
    // The two order items work as a pair, with file number checked at start. setPatientOrder keeps
    // them opposite.
    m_orderByNumberItem->setChecked(true);
    connect(m_orderByNameItem, &QAction::triggered, this, [this] { orderByName(); });
    connect(m_orderByNumberItem, &QAction::triggered, this, [this] { orderByFileNumber(); });
    m_dataRestrictionItem = item(m_actionsMenu, u"Restrição de Dados"_s);
    m_dataRestrictionItem->setObjectName(u"dataRestrictionItem"_s);
    m_dataRestrictionItem->setCheckable(true);
    m_actionsMenu->addSeparator();
    // Closing the window goes through closeEvent: save, backup offer, then the application quits.
    connect(item(m_actionsMenu, u"&Fim"_s, u"Saír do programa"_s), &QAction::triggered, this, &QWidget::close);

    m_recordsMenu = menuBar()->addMenu(u"&Registos"_s);
    m_recordsMenu->setObjectName(u"recordsMenu"_s);
    for (const auto& [caption, hint, button] :
         {std::tuple{u"&Primeiro"_s, u"Desloca-se para o Primeiro registo"_s, Button::First},
          std::tuple{u"&Último"_s, u"Desloca-se para o Último registo"_s, Button::Last},
          std::tuple{u"Pr&óximo"_s, u"Desloca-se para o Próximo registo"_s, Button::Next},
          std::tuple{u"&Anterior"_s, u"Desloca-se para o registo Anterior"_s, Button::Prior},
          std::tuple{u"&Novo"_s, u"Introdução de novo registo"_s, Button::Insert},
          std::tuple{u"Apa&gar"_s, u"Apagar registo da base de dados"_s, Button::Delete}}) {
        // Each records item does what the navigator button of the same kind does, through
        // navigate.
        const Button target = button;
        QAction* action = item(m_recordsMenu, caption, hint);
        connect(action, &QAction::triggered, this, [this, target] { navigate(target); });
        if (button == Button::Insert) {
            // Kept as members so New and Delete can be reached apart from the other records items.
            m_newItem = action;
            m_newItem->setObjectName(u"newItem"_s);
        }
        if (button == Button::Delete) {
            m_deleteItem = action;
            m_deleteItem->setObjectName(u"deleteItem"_s);
        }
    }

    QMenu* othersMenu = menuBar()->addMenu(u"&Outros"_s);
    m_tasksItem = pending(item(othersMenu, u"&Gestor de Tarefas"_s));
    m_tasksItem->setObjectName(u"tasksItem"_s);
    connect(m_tasksItem, &QAction::triggered, this, [this] { openTaskManager(); });
    m_imagingItem = item(othersMenu, u"Sistema de Raio &X"_s);
    m_imagingItem->setObjectName(u"imagingItem"_s);
    connect(m_imagingItem, &QAction::triggered, this, [this] { startImagingLink(); });
    QAction* paradoxImportItem =
        item(othersMenu, u"Importar Paradox..."_s, u"Importa as tabelas Paradox de uma clínica"_s);
    paradoxImportItem->setObjectName(u"paradoxImportItem"_s);
    connect(paradoxImportItem, &QAction::triggered, this, [this] {
        // After an import that succeeded, the window closes and so the application ends.
        if (importParadoxTables(this, m_app.services().dialogs,
                                engine::Aliases::directory(QString::fromLatin1(data::DataModule::aliasName))))
            close();
    });
    m_logItem = item(othersMenu, u"&Log"_s, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    m_logItem->setObjectName(u"logItem"_s);
    m_logItem->setVisible(false);
    addAction(m_logItem); // a hidden item's shortcut still works through the window
    connect(m_logItem, &QAction::triggered, this, [this] { showLog(); });
    // The backup items go last in the Others menu, after a separator.
    addBackupItems(othersMenu);

    QMenu* helpMenu = menuBar()->addMenu(u"Aju&da"_s);
    QAction* helpItem = item(helpMenu, u"Aju&da..."_s, u"Ajuda do programa..."_s, QKeySequence(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this, [this] { showHelp(); });

    QMenu* webMenu = menuBar()->addMenu(u"[ WEB ]"_s);
    connect(item(webMenu, u"abrir página"_s), &QAction::triggered, this,
            [this] { m_app.services().links.open(QUrl(webPage())); });
    connect(item(webMenu, u"enviar e-mail"_s), &QAction::triggered, this,
            [this] { m_app.services().links.mailTo(supportAddress(), u"Questão sobre as aplicações on-line"_s); });
}

void MainWindow::addBackupItems(QMenu* menu)
{
    menu->addSeparator();
    QAction* backUp = menu->addAction(u"Cópia de Segurança..."_s);
    backUp->setObjectName(u"backupItem"_s);
    backUp->setStatusTip(u"Faz uma cópia de segurança verificada desta clínica"_s);
    connect(backUp, &QAction::triggered, this, [this] {
        // Before the data module exists, both backup items do nothing.
        if (m_app.hasDataModule())
            backups().backUp();
    });
    QAction* restore = menu->addAction(u"Repor Cópia..."_s);
    restore->setObjectName(u"restoreItem"_s);
    restore->setStatusTip(u"Repõe uma cópia de segurança numa pasta vazia"_s);
    connect(restore, &QAction::triggered, this, [this] {
        if (m_app.hasDataModule())
            backups().restore();
    });
}

BackupCommands& MainWindow::backups()
{
    // Made on first use, from the menu or at closing, and kept, so the same object serves backUp,
    // restore and offerAtClose.
    if (!m_backups)
        m_backups = std::make_unique<BackupCommands>(engine::Aliases::directory(u"Vizoviv2"_s),
                                                     m_app.services().dialogs, m_app.services().clock, this);
    return *m_backups;
}

void MainWindow::buildToolBar()
{
    QToolBar* bar = addToolBar(u"Ferramentas"_s);
    bar->setObjectName(u"toolBar"_s);
    // The placement is built with this bar and its window. fitMainWindow in the constructor
    // depends on it being made here.
    bar->setMovable(false);
    m_placement = new WindowPlacement(*this, *bar, this);
    // Created now, but added to the bar later, between the grid restriction and agenda buttons.
    // Buttons appear in the order of addWidget.
    m_savePositionsButton = new QToolButton(bar);
    m_savePositionsButton->setObjectName(u"savePositionsButton"_s);
    m_savePositionsButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    const QString hint = u"NOVO: grava a posição dos ecrãn abertos. Abra-os, posicione-os e grave aqui."_s;
    m_savePositionsButton->setToolTip(hint);
    m_savePositionsButton->setStatusTip(hint);
    connect(m_savePositionsButton, &QToolButton::clicked, this, [this] { saveWindowPositions(); });
    m_panoramicButton = new QToolButton(bar);
    m_panoramicButton->setObjectName(u"panoramicButton"_s);
    m_panoramicButton->setIcon(toolIcon(resources::ToolPicture::Panoramic, u"PAN"_s));
    m_panoramicButton->setToolTip(u"Visão panorãmica... (F8 abre, ESC sai)"_s);
    m_panoramicButton->setStatusTip(m_panoramicButton->toolTip());
    connect(m_panoramicButton, &QToolButton::clicked, this, [this] { openPanoramicView(); });
    bar->addWidget(m_panoramicButton);

    // A push button that runs a menu item's command and is usable exactly when the item is.
    using resources::ToolPicture;
    // Makes a tool button that mirrors a menu item. Clicking it triggers the item, so both run one
    // command.
    auto command = [this, bar](const QString& name, const QString& hint, ToolPicture picture, const QString& label,
                               QAction* menuItem) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setIcon(toolIcon(picture, label));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        // Starts with the item's current state, and QAction::changed keeps it in step when the
        // item is enabled later.
        button->setEnabled(menuItem->isEnabled());
        connect(menuItem, &QAction::changed, button, [button, menuItem] { button->setEnabled(menuItem->isEnabled()); });
        connect(button, &QToolButton::clicked, menuItem, &QAction::trigger);
        bar->addWidget(button);
        return button;
    };
    m_imagingButton = command(u"imagingButton"_s, u"Raio X"_s, ToolPicture::Radiograph, u"RX"_s, m_imagingItem);

    // The chart buttons, in their places on the bar; each stays down while its chart is open.
    auto toggle = [this, bar](const QString& name, const QString& hint, ToolPicture picture, const QString& label) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setIcon(toolIcon(picture, label));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        bar->addWidget(button);
        return button;
    };
    // Registers a checkable chart button under its view number. clicked carries the new checked
    // state, down or up, to toggleChart.
    auto chartButton = [this, &toggle](int view, const QString& name, const QString& hint, ToolPicture picture,
                                       const QString& label) {
        QToolButton* button = toggle(name, hint, picture, label);
        // chartsReady enables every chart button once the chart windows exist.
        button->setEnabled(false); // until the chart windows exist
        m_chartButtons.insert(view, button);
        connect(button, &QToolButton::clicked, this, [this, view](bool down) { toggleChart(view, down); });
    };
    // The bar's order is the order of these calls, not of the view numbers.
    chartButton(6, u"firstVisitChartButton"_s, u"1º Consulta"_s, ToolPicture::FirstVisit, u"1C"_s);
    chartButton(5, u"firstMilkTeethVisitChartButton"_s, u"Primeira Consulta da Dentição de Leite"_s,
                ToolPicture::FirstMilkVisit, u"1L"_s);
    chartButton(3, u"threeDChartButton"_s, u"Vista a 3D"_s, ToolPicture::View3D, u"3D"_s);
    chartButton(4, u"milkTeethChartButton"_s, u"Dentição de Leite"_s, ToolPicture::MilkTeeth, u"DL"_s);
    m_tasksButton = command(u"tasksButton"_s, u"Gestor de Tarefas"_s, ToolPicture::Tasks, u"GT"_s, m_tasksItem);
    chartButton(2, u"sideChartButton"_s, u"Vista Lateral"_s, ToolPicture::LateralView, u"VL"_s);
    chartButton(1, u"topChartButton"_s, u"Vista de Topo"_s, ToolPicture::TopView, u"VT"_s);
    // Pressed: the printout window is shown; released: it is closed. Usable with the menu item.
    m_printButton = toggle(u"printButton"_s, u"Imprimir Informação do paciente"_s, ToolPicture::Print, u"IMP"_s);
    // The print toggle mirrors the print item's enabled state. Its click is only connected in
    // printoutReady.
    m_printButton->setEnabled(m_printItem->isEnabled());
    connect(m_printItem, &QAction::changed, m_printButton,
            [this] { m_printButton->setEnabled(m_printItem->isEnabled()); });
    m_searchButton = new QToolButton(bar);
    m_searchButton->setObjectName(u"searchButton"_s);
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_searchButton->setToolTip(u"Pesquisa..."_s);
    m_searchButton->setStatusTip(u"Pesquisa..."_s);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { openQuickSearch(); });
    bar->addWidget(m_searchButton);
    m_gridRestrictionButton = toggle(u"gridRestrictionButton"_s, u"Restrição da Informação na Grelha por Ecrân"_s,
                                     ToolPicture::GridRestriction, u"RG"_s);
    // The button's checked state is read through restrictsGrid, and the click redraws the current
    // chart with it.
    connect(m_gridRestrictionButton, &QToolButton::clicked, this, [this] { applyGridRestriction(); });
    // Placed here so it sits after the grid restriction button on the bar.
    bar->addWidget(m_savePositionsButton);
    m_agendaButton =
        command(u"agendaButton"_s, u"Agenda de ligação ao NCM"_s, ToolPicture::Agenda, u"AG"_s, m_agendaItem);
    m_appointmentBookButton = command(u"appointmentBookButton"_s, u"Marcações das consultas"_s,
                                      ToolPicture::AppointmentBook, u"MC"_s, m_appointmentBookItem);
    bar->addSeparator();

    m_navigator = new controls::DBNavigator(bar);
    m_navigator->setObjectName(u"navigator"_s);
    m_navigator->setFlat(true);
    const QList<QPair<Button, QString>> hints{
        {Button::First, u"Primeiro"_s},        {Button::Prior, u"Anterior"_s},
        {Button::Next, u"Próximo"_s},          {Button::Last, u"Último"_s},
        {Button::Insert, u"Novo Registo"_s},   {Button::Delete, u"Remover Registo"_s},
        {Button::Edit, u"Editar o Registo"_s}, {Button::Post, u"Gravar"_s},
        {Button::Cancel, u"Cancelar"_s},       {Button::Refresh, u"Actualizar"_s}};
    // Each navigator button gets its hint in the window's language.
    for (const auto& [button, text] : hints)
        m_navigator->setHint(button, text);
    // Runs after the navigator has done its own action, so the page's follow-up sees the record
    // already moved or inserted.
    connect(m_navigator, &controls::DBNavigator::clicked, this, [this](Button button) { afterNavigation(button); });
    bar->addWidget(m_navigator);
}

// ---- pages --------------------------------------------------------------------------------

void MainWindow::buildPages()
{
    m_notebook = new TabbedNotebook(5, this);
    m_notebook->setObjectName(u"notebook"_s);
    const QStringList captions{u"Ficha Paciente"_s, u"Hist. Clínica"_s, u"Próteses"_s, u"Adicional"_s, u"Raios X"_s,
                               u"Tratamentos"_s,    u"Planos"_s,        u"Fact."_s,    u"Lista"_s};
    for (int i = 0; i < captions.size(); ++i) {
        // Every page but the list starts as an empty placeholder, swapped for its record page in
        // dataModuleReady once the tables exist.
        QWidget* page = i == PageLista ? buildListPage() : new QWidget(this);
        m_notebook->addPage(captions[i], page);
    }
    // The same page handling runs whether the page is changed by a tab, a menu or code.
    connect(m_notebook, &TabbedNotebook::pageChanged, this, [this](int page) { enterPage(page); });
    // The medical alerts of the current patient stand above every page.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The alert strip sits above the notebook in one column with no margins or spacing.
    m_alertStrip = new MedicalAlertStrip(central);
    column->addWidget(m_alertStrip);
    column->addWidget(m_notebook, 1);
    setCentralWidget(central);
}

QWidget* MainWindow::buildListPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages::headerStrip(u" Listagem de todos os Pacientes..."_s, page));
    m_patientsGrid = new controls::DBGrid(page);
    m_patientsGrid->setObjectName(u"patientsGrid"_s);
    m_patientsGrid->setDataSource(m_patientsSource);
    // The list is read-only and selects whole rows. Patients are edited on the record pages.
    m_patientsGrid->setReadOnly(true);
    m_patientsGrid->setRowSelect(true);
    const QString hint =
        u"Clique 2 vezes para ver a ficha pormenorizada... / Prima a Barra para Reordenar por Nome e Ficha"_s;
    m_patientsGrid->setToolTip(hint);
    m_patientsGrid->setStatusTip(hint);
    const QStringList fields{u"NF"_s,       u"NOME"_s,    u"MORADA"_s,   u"CPOSTAL"_s,   u"CIDADE"_s,    u"SEXO"_s,
                             u"TELEF"_s,    u"PROF"_s,    u"ESTADO"_s,   u"DNASC"_s,     u"IDADE"_s,     u"NATUR"_s,
                             u"NCONTRIB"_s, u"BENIF"_s,   u"BENIFIC"_s,  u"PERUTENTE"_s, u"CENTROS"_s,   u"NCENTROS"_s,
                             u"MEDICO"_s,   u"D1CONS"_s,  u"NCONS"_s,    u"RECOMEND"_s,  u"TRMED"_s,     u"MEDIC"_s,
                             u"NOMEMU"_s,   u"OPERADO"_s, u"OPERADOQ"_s, u"PA"_s,        u"APARELHOS"_s, u"ULTVD"_s,
                             u"ULTVDM"_s,   u"RXPN"_s,    u"MN"_s,       u"PROTESE"_s,   u"COSPE"_s,     u"MEDO"_s};
    QStringList all = fields;
    // The 36 named fields are followed by R1 to R16, giving 52 columns.
    for (int i = 1; i <= 16; ++i)
        all.append(u"R%1"_s.arg(i));
    QList<controls::GridColumn> columns;
    for (const QString& field : std::as_const(all)) {
        controls::GridColumn column;
        column.fieldName = field;
        column.titleAlignment = Qt::AlignCenter;
        // Only the NF and NOME columns get a colour, and only the two health-centre columns get
        // their own title.
        if (field == u"NF")
            column.color = controls::colorFromBgr(16767152);
        else if (field == u"NOME")
            column.color = controls::colorFromBgr(16771797);
        else if (field == u"CENTROS")
            column.title = u"Centro de Saúde"_s;
        else if (field == u"NCENTROS")
            column.title = u"Nº. Utente C.S."_s;
        columns.append(column);
    }
    m_patientsGrid->setColumns(columns);
    // Disabled until the list page is entered, since enterPage enables it there alone.
    m_patientsGrid->setEnabled(false);
    connect(m_patientsGrid, &QAbstractItemView::doubleClicked, this, [this] { openListedPatient(); });
    connect(m_patientsGrid, &controls::DBGrid::titleClicked, this,
            [this](int, const QString& field) { orderByListColumn(field); });
    // Moving between columns of the list redraws the visible charts through redrawChartsFromList.
    connect(m_patientsGrid, &controls::DBGrid::columnEntered, this, [this](int) { redrawChartsFromList(); });
    layout->addWidget(m_patientsGrid, 1);
    return page;
}

void MainWindow::dataModuleReady()
{
    data::DataModule& data = dm();
    // The record pages made below read these sources from their construction.
    m_patientsSource->setDataset(&data.patients);
    m_materialsSource->setDataset(&data.materials);
    m_radiographsSource->setDataset(&data.radiographs);
    m_treatmentsSource->setDataset(&data.treatments);
    m_plansSource->setDataset(&data.plans);

    // The record pages need the data module's tables from their creation.
    m_patientPage = new pages::PatientPage(data, m_patientsSource);
    m_patientPage->isCurrentPage = [this] { return m_notebook->currentIndex() == PageFicha; };
    m_historyPage = new pages::ClinicalHistoryPage(data, m_patientsSource);
    m_prosthesisPage = new pages::ProsthesisPage(data, m_patientsSource);
    m_additionalPage = new pages::AdditionalPage(data, m_patientsSource, m_materialsSource);
    // replacePage swaps the placeholders made in buildPages for the real pages.
    m_notebook->replacePage(PageFicha, m_patientPage);
    m_notebook->replacePage(PageHistoria, m_historyPage);
    m_notebook->replacePage(PageProteses, m_prosthesisPage);
    m_notebook->replacePage(PageAdicional, m_additionalPage);
    m_statistics = new statistics::ProductionStatistics(data, this);
    // The statistics chooser and panel live in the additional page, and panelShownChanged shows or
    // hides the panel there.
    m_additionalPage->hostStatistics(m_statistics->chooser(), m_statistics->panel());
    connect(m_statistics, &statistics::ProductionStatistics::panelShownChanged, m_additionalPage,
            [this](bool shown) { m_additionalPage->showStatisticsPanel(shown); });
    m_treatmentsPage = new pages::TreatmentsPage(data, m_patientsSource, m_treatmentsSource);
    m_plansPage = new pages::PlansPage(data, m_patientsSource, m_plansSource);
    m_notebook->replacePage(PageTratamentos, m_treatmentsPage);
    m_notebook->replacePage(PagePlanos, m_plansPage);
    m_radiographPage = new imaging::RadiographPage(data, m_radiographsSource, m_app.services().dialogs);
    m_notebook->replacePage(PageRaiosX, m_radiographPage);
    // Registered as a function, because the zoom window can change. Each save asks for the latest
    // one.
    registerPositionedWindow(imaging::RadiographZoom::WindowId,
                             [this]() -> QWidget* { return m_radiographPage->latestZoom(); });
    m_voicePlayer = new imaging::VoiceNotePlayer(data, m_app.services().sound, m_app.services().dialogs);
    m_additionalPage->hostVoicePlayer(m_voicePlayer);
    // Lets the data module close the voice player's sound device when it needs to.
    data.hooks.closeSoundDevice = [this] { m_voicePlayer->closeDevice(); };
    m_accountPage = new pages::AccountPage(data, m_patientsSource);
    m_notebook->replacePage(PageFact, m_accountPage);
    // Applies the order the menu already shows to the patient page.
    setPatientOrder(m_orderByNameItem->isChecked());
    m_alertStrip->follow(data.patientAlerts);
    // Called directly because the current page did not change, so pageChanged would not run
    // enterPage.
    enterPage(m_notebook->currentIndex());
}

// ---- page change and navigation -----------------------------------------------------------

void MainWindow::enterPage(int newTab)
{
    // Disabled on every page change and enabled again only for the list page.
    m_patientsGrid->setEnabled(false);
    // No list holds Delete, so the navigator never shows it. Deleting is done through the records
    // menu.
    const QList<Button> browse{Button::First, Button::Prior, Button::Next,   Button::Last,   Button::Insert,
                               Button::Edit,  Button::Post,  Button::Cancel, Button::Refresh};
    controls::DataSource* target = m_patientsSource;
    QList<Button> buttons = browse;
    switch (newTab) {
    // Only editing buttons here, since the page shows the current patient's record rather than a
    // list to move through.
    case PageHistoria: buttons = {Button::Edit, Button::Post, Button::Cancel}; break;
    case PageProteses:
        buttons = {Button::Edit, Button::Post, Button::Cancel};
        if (m_prosthesisPage)
            guard([this] { m_prosthesisPage->drawProsthesisMarks(); });
        break;
    // These pages drive their own detail table, while the browse buttons stay the same.
    case PageAdicional: target = m_materialsSource; break;
    case PageRaiosX: target = m_radiographsSource; break;
    case PageTratamentos: target = m_treatmentsSource; break;
    case PagePlanos: target = m_plansSource; break;
    case PageFact:
        if (m_accountPage)
            guard([this] { m_accountPage->recalculate(); });
        break;
    // The list browses patients but offers no Insert.
    case PageLista:
        buttons = {Button::First, Button::Prior, Button::Next,   Button::Last,
                   Button::Edit,  Button::Post,  Button::Cancel, Button::Refresh};
        m_patientsGrid->setEnabled(true);
        break;
    default: break;
    }
    m_navigator->setDataSource(target);
    // Every button index is visited, and a button is visible exactly when this page's list holds
    // it.
    for (int b = 0; b < controls::DBNavigator::buttonCount; ++b)
        m_navigator->setButtonVisible(Button(b), buttons.contains(Button(b)));
}

bool MainWindow::navigate(Button button)
{
    // Returns what the navigator's action returns.
    return m_navigator->doAction(button);
}

void MainWindow::afterNavigation(Button button)
{
    // Navigation before the data module exists has nothing to follow up.
    if (!m_app.hasDataModule())
        return;
    const int page = m_notebook->currentIndex();
    data::DataModule& data = dm();
    guard([&] {
        if (button == Button::Insert) {
            // The current patient's NF links a new detail row to that patient. Inserting a
            // radiograph with 3 already listed sets NUMIMG to 4.
            const QVariant nf = data.patients.fieldByName(u"NF"_s).value();
            switch (page) {
            case PageFicha:
                if (m_voicePlayer)
                    m_voicePlayer->offerRecordOnly();
                if (m_patientPage)
                    m_patientPage->focusName();
                break;
            case PageAdicional:
                if (m_additionalPage)
                    m_additionalPage->materialInserted();
                break;
            case PageRaiosX:
                data.radiographs.fieldByName(u"NFRX"_s).setValue(nf);
                data.radiographs.fieldByName(u"NUMIMG"_s).setAsInteger(data.radiographs.recordCount() + 1);
                break;
            case PageTratamentos:
                data.treatments.fieldByName(u"NFTR"_s).setValue(nf);
                // A new treatment starts with CF 0.
                data.treatments.fieldByName(u"CF"_s).setAsInteger(0);
                break;
            case PagePlanos: data.plans.fieldByName(u"NFP"_s).setValue(nf); break;
            default: break;
            }
            return;
        }
        const bool move =
            button == Button::First || button == Button::Prior || button == Button::Next || button == Button::Last;
        // Edit, Post, Cancel and Delete need nothing more here.
        if (!move && button != Button::Refresh)
            return;
        if (page == PageFicha) {
            // Only the four moves re-read the patients, so Refresh does not re-read them a second
            // time here.
            if (move)
                data.patients.refresh(); // changes made meanwhile by others are seen
            if (m_showVisibleCharts)
                m_showVisibleCharts();
            if (m_voicePlayer)
                m_voicePlayer->pointAtPatient();
        } else if (page == PageFact && m_accountPage) {
            // The account page is recalculated after a move or a refresh while it is shown.
            m_accountPage->recalculate();
        }
    });
}

void MainWindow::refreshCurrentPatient()
{
    if (navigate(Button::Refresh))
        return;
}

// ---- patient order and the list page ------------------------------------------------------

void MainWindow::setPatientOrder(bool byName)
{
    // Checks one order item and unchecks the other, then tells the patient page the order.
    m_orderByNameItem->setChecked(byName);
    m_orderByNumberItem->setChecked(!byName);
    if (m_patientPage)
        m_patientPage->showPatientOrder(byName);
}

void MainWindow::orderByName()
{
    setPatientOrder(true);
    guard([this] { dm().patients.setIndexFieldNames(u"NOME"_s); });
}

void MainWindow::orderByFileNumber()
{
    setPatientOrder(false);
    guard([this] { dm().patients.setIndexFieldNames(u"NF"_s); });
}

void MainWindow::openListedPatient()
{
    // The list and the patient page share one source, so the file opens on the patient selected in
    // the grid.
    m_notebook->setCurrentIndex(PageFicha);
}

void MainWindow::orderByListColumn(const QString& fieldName)
{
    // Only the NF and NOME titles reorder, in either letter case. Other titles do nothing.
    if (fieldName.compare(u"NF"_s, Qt::CaseInsensitive) == 0)
        orderByFileNumber();
    else if (fieldName.compare(u"NOME"_s, Qt::CaseInsensitive) == 0)
        orderByName();
}

void MainWindow::redrawChartsFromList()
{
    if (m_showVisibleChartsFromList)
        m_showVisibleChartsFromList();
}

// ---- positions, log, help, settings -------------------------------------------------------

void MainWindow::registerPositionedWindow(int id, QWidget* window)
{
    // The QPointer turns null when the window is destroyed, so a saved position never touches a
    // deleted window.
    registerPositionedWindow(id, [shown = QPointer<QWidget>(window)]() -> QWidget* { return shown; });
}

void MainWindow::registerPositionedWindow(int id, std::function<QWidget*()> window)
{
    m_positioned.append({id, std::move(window)});
    // Stored in this order by the positions command.
    static const QList<int> order{1, 2, 3, 4, 6, 7, 11, 10, 14, 30, 31, 32, 33};
    // Kept sorted by each id's place in the order list. An id that is not listed gets -1 and goes
    // before all listed ones, and stable_sort keeps registration order among equals.
    std::stable_sort(m_positioned.begin(), m_positioned.end(),
                     [](const auto& a, const auto& b) { return order.indexOf(a.first) < order.indexOf(b.first); });
}

void MainWindow::placeToolWindow(QWidget& window, int windowId)
{
    m_placement->addToolWindow(&window);
    // The stored position is used only for a window not yet placed whose id has a saved position.
    const bool stored =
        !m_placement->isPlaced(window) && m_app.hasDataModule() && dm().readWindowPosition(windowId).has_value();
    m_placement->place(window, stored);
}

void MainWindow::chartsReady()
{
    chart::ChartWindows& charts = m_app.Charts();
    // From now on the chart windows ask the main window to place themselves.
    charts.host().placeWindow = [this](QWidget& window, int windowId) { placeToolWindow(window, windowId); };
    for (QToolButton* button : std::as_const(m_chartButtons))
        button->setEnabled(true);
    // After a move, the visible charts show again and so redraw for the patient.
    m_showVisibleCharts = [&charts] { charts.showVisibleAgain({3, 6, 4, 5, 1, 2}); };
    m_showVisibleChartsFromList = [&charts] { charts.showVisibleAgain({3, 6, 5, 4, 1, 2}); };
    chart::installArchCommands(charts);
}

void MainWindow::printoutReady()
{
    // The clicked state decides whether the printout is shown or closed.
    connect(m_printButton, &QToolButton::clicked, this, [this](bool down) { showPrintout(down); });
    // The menu item flips the button and then does what the button does.
    connect(m_printItem, &QAction::triggered, m_printButton, &QToolButton::click);
    // Enabling the item also enables the print button, through the changed connection from
    // buildToolBar.
    m_printItem->setEnabled(true);
}

void MainWindow::agendaReady()
{
    m_agendaItem->setEnabled(true);
}

void MainWindow::taskManagerReady()
{
    m_tasksItem->setEnabled(true);
}

void MainWindow::printoutClosed()
{
    // setChecked emits no clicked, so closing the printout by itself does not call showPrintout
    // again.
    m_printButton->setChecked(false);
}

bool MainWindow::restrictsData() const
{
    return m_dataRestrictionItem->isChecked();
}

bool MainWindow::restrictsGrid() const
{
    return m_gridRestrictionButton->isChecked();
}

void MainWindow::showPrintout(bool down)
{
    QWidget& printout = m_app.printout();
    // Releasing the button closes the window. Pressing places it only when hidden, so an open
    // window keeps where the user put it.
    if (!down) {
        printout.close();
        return;
    }
    if (!printout.isVisible())
        placeToolWindow(printout, printout::PrintoutWindow::WindowId);
    printout.show();
    printout.raise();
    printout.activateWindow();
}

void MainWindow::chartPicturesTaken()
{
    m_notebook->setCurrentIndex(PageTratamentos);
    // Each chart is released in turn. After the last one, afterChartClosed finds none open and
    // clears the treatment filter and the grid restriction.
    for (int view : {3, 2, 5, 1, 6, 4}) {
        m_chartButtons.value(view)->setChecked(false);
        toggleChart(view, false);
    }
}

void MainWindow::openPanoramicView()
{
    if (m_app.hasDataModule())
        chart::PanoramicView::open(m_app.Charts(), m_milkTeethItem->isChecked());
}

void MainWindow::toggleChart(int view, bool down)
{
    if (!m_app.hasDataModule())
        return;
    chart::ChartWindows& charts = m_app.Charts();
    // Set here too, so calls from code, not only clicks, keep the button in step.
    m_chartButtons.value(view)->setChecked(down);
    if (down) {
        // A chart shows treatments, so opening one moves to the treatments page first.
        m_notebook->setCurrentIndex(PageTratamentos);
        charts.guard([&] { charts.showChart(view); });
        return;
    }
    charts.window(view).hide();
    afterChartClosed();
}

void MainWindow::afterChartClosed()
{
    chart::ChartWindows& charts = m_app.Charts();
    // The lowest-numbered chart still open is shown again. Closing 2 with 4 and 6 open shows 4.
    for (int view = 1; view <= 6; ++view) {
        if (m_chartButtons.value(view)->isChecked()) {
            charts.guard([&] { charts.showChart(view); });
            return;
        }
    }
    // Only when no chart remains open is the treatments filter lifted and the restriction button
    // released.
    guard([this] { dm().treatments.setFiltered(false); });
    m_gridRestrictionButton->setChecked(false);
}

void MainWindow::applyGridRestriction()
{
    chart::ChartWindows& charts = m_app.Charts();
    // Redraws only when a chart is current, that is, a non-zero view.
    if (charts.currentView() != 0)
        charts.guard([&] { charts.redraw(charts.currentView()); });
}

void MainWindow::closeTreatmentCharts()
{
    // The voice button is never down: its handler closes the four treatment charts and places them.
    m_panoramicButton->setEnabled(true);
    m_savePositionsButton->setEnabled(true);
    chart::ChartWindows& charts = m_app.Charts();
    // Each pair is a view and the left edge it moves to, at the top of the screen.
    for (const auto& [view, left] : {std::pair{1, 613}, std::pair{2, 395}, std::pair{3, 593}, std::pair{4, 413}}) {
        m_chartButtons.value(view)->setChecked(false);
        toggleChart(view, false);
        charts.window(view).move(left, 0);
    }
}

void MainWindow::openQuickSearch()
{
    // Quick search always works from the patient page.
    m_notebook->setCurrentIndex(PageFicha);
    QWidget& quick = m_app.quickSearch();
    if (!quick.isVisible())
        placeToolWindow(quick, search::QuickSearch::WindowId);
    quick.show();
    quick.raise();
    quick.activateWindow();
}

void MainWindow::openAdvancedSearch()
{
    QWidget& advanced = m_app.advancedSearch();
    if (!advanced.isVisible())
        placeToolWindow(advanced, search::AdvancedSearch::WindowId);
    advanced.show();
    advanced.raise();
    advanced.activateWindow();
}

void MainWindow::openAgenda()
{
    QWidget& agenda = m_app.agenda();
    if (!agenda.isVisible())
        placeToolWindow(agenda, schedule::Agenda::WindowId);
    agenda.show();
    m_placement->keepOnScreen(agenda); // it takes its stored place at every showing
    agenda.raise();
    agenda.activateWindow();
}

void MainWindow::openTaskManager()
{
    // Null when the task table could not be made, and then the item does nothing.
    if (QWidget* tasks = m_app.taskManager()) {
        if (!tasks->isVisible())
            placeToolWindow(*tasks, schedule::TaskManager::WindowId);
        tasks->show();
        tasks->raise();
        tasks->activateWindow();
    }
}

void MainWindow::showPatientFile()
{
    m_notebook->setCurrentIndex(PageFicha);
    // Refreshes so the patient shown is up to date.
    refreshCurrentPatient();
}

void MainWindow::openAppointmentBook()
{
    // Made on first use and kept, with this window as parent.
    if (!m_appointmentBook)
        m_appointmentBook = new appointments::AppointmentBookWindow(
            dm(), [this] { showPatientFile(); }, this);
    // Placed like the other tool windows: clear of the tool bar and of the windows already open.
    m_placement->addToolWindow(m_appointmentBook);
    // Placed again at every opening, clear of the windows open now.
    m_placement->place(*m_appointmentBook);
    m_appointmentBook->show();
    m_appointmentBook->raise();
    m_appointmentBook->activateWindow();
}

void MainWindow::openClinicSettings()
{
    // A new settings window each time, deleted when it closes.
    auto* window = new settings::ClinicSettings(dm(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void MainWindow::openReferenceEditor(QPointer<QWidget>& editor, const std::function<QWidget*()>& make)
{
    // Nothing opens while the reference tables are not ready.
    if (!settings::ReferenceTableEditor::referenceTablesReady(dm()))
        return;
    if (!editor)
        editor = make();
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void MainWindow::openMailingExport()
{
    if (!m_mailing)
        m_mailing = new mailing::MailingExport(dm(), this);
    m_mailing->show();
    m_mailing->raise();
    m_mailing->activateWindow();
}

void MainWindow::saveWindowPositions()
{
    guard([this] {
        data::DataModule& data = dm();
        // The main window is stored under id 100, the id startUp reads back. The order is top,
        // left, height, width.
        data.saveWindowPosition(100, y(), x(), height(), width());
        for (const auto& [id, current] : std::as_const(m_positioned)) {
            QWidget* window = current();
            // Hidden windows, and ones already destroyed, keep their old stored positions.
            if (!window || !window->isVisible())
                continue;
            try {
                data.saveWindowPosition(id, window->y(), window->x(), window->height(), window->width());
            } catch (const engine::EngineError&) {
                // Any other failure leaves the loop and reaches guard's message, so the
                // confirmation is not shown.
                if (id != imaging::RadiographZoom::WindowId) // the zoom window's failure is ignored
                    throw;
            }
        }
        m_app.services().dialogs.message(
            u"As posições/dimensões dos ecrans abertos foram guardadas.\rDa próxima vez que os abrir, voltarão a esta posição."_s);
    });
}

void MainWindow::forgetWindowPositions()
{
    guard([this] { dm().forgetWindowPositions(); });
}

void MainWindow::showLog()
{
    // A new viewer each time, shown on its own without a parent window.
    auto* viewer = new data::LogViewer(dm());
    viewer->show();
}

void MainWindow::showHelp()
{
    m_app.services().help.showContents(QString::fromLatin1(KlvApplication::helpFile));
}

std::unique_ptr<platform::IniFile> MainWindow::openIniFile()
{
    // A new handle on LM.ini in the current directory at each call. It is passed as a factory so
    // the file is opened only when needed.
    return std::make_unique<platform::IniFile>(QDir::current().absoluteFilePath(u"LM.ini"_s));
}

void MainWindow::startImagingLink()
{
    const Services& services = m_app.services();
    guard([&] {
        // A temporary link sends the current patient and is gone once the send is done.
        imaging::ImagingLink(dm(), services.dialogs, services.clock, services.imaging, [this] {
            return openIniFile();
        }).sendCurrentPatient();
    });
}

void MainWindow::openImagingLinkSettings()
{
    imaging::ImagingLinkSettings::open(
        m_app.services().dialogs, [this] { return openIniFile(); }, this);
}

bool MainWindow::isMenuShortcut(const QKeyEvent& key) const
{
    // Searches the whole menu tree breadth first, adding each submenu's actions to the queue. Only
    // enabled items with a shortcut count, so Ctrl+Z matches the search item.
    const QKeySequence pressed(key.keyCombination());
    QList<QAction*> pending = menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction* action = pending.takeFirst();
        if (action->menu())
            pending.append(action->menu()->actions());
        else if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed)
            return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A box with the focus asks to keep a key for itself before shortcuts run; a key that is a menu
    // shortcut of this window is refused to it, so the menu item runs instead.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this && isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        // Ignoring the override keeps the key from the box, and returning true stops the event, so
        // the shortcut machinery runs the menu item.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event)
{
    // Each time the window becomes active, the voice player points at the current patient again.
    if (event->type() == QEvent::WindowActivate && m_voicePlayer)
        guard([this] { m_voicePlayer->pointAtPatient(); });
    if (event->type() == QEvent::StatusTip) {
        // Status tips go to the hint label. Returning true keeps QMainWindow from also showing
        // them as a temporary status message.
        m_statusHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_app.hasDataModule()) {
        // A row being typed is saved rather than lost when the window closes.
        bool saved = true;
        // saved becomes true only if both checks finish. If guard catches an error, it stays false
        // and the close is refused.
        guard([&] {
            saved = false;
            dm().patients.checkBrowseMode(); // with its detail tables
            dm().materials.checkBrowseMode();
            saved = true;
        });
        if (!saved) {
            event->ignore();
            return;
        }
        // The backup is offered only after the pending rows are saved.
        backups().offerAtClose();
    }
    // The help viewer is closed before the application quits.
    m_app.services().help.close();
    event->accept();
    // The other windows have no parent: closing this one ends the application all the same.
    QCoreApplication::quit();
}

} // namespace app
