// The main window: its menus, tool bar, navigator and pages, and what happens on a page change or a move.
#include "app/MainWindow.h"

#include "app/KlvApplication.h"
#include "app/TabbedNotebook.h"
#include "app/pages/AccountPage.h"
#include "app/pages/AdditionalPage.h"
#include "app/pages/ClinicalHistoryPage.h"
#include "app/pages/PageWidgets.h"
#include "app/pages/PatientPage.h"
#include "app/pages/PlansPage.h"
#include "app/pages/ProsthesisPage.h"
#include "app/pages/TreatmentsPage.h"
#include "chart/ArchCommands.h"
#include "chart/PanoramicView.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "controls/Colors.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "data/views/LogViewer.h"
#include "engine/EngineError.h"
#include "imaging/RadiographPage.h"
#include "imaging/RadiographZoom.h"
#include "imaging/VoiceNotePlayer.h"
#include "imaging/ImagingLink.h"
#include "imaging/ImagingLinkSettings.h"
#include "platform/Dialogs.h"
#include "platform/HelpViewer.h"
#include "platform/IniFile.h"
#include "platform/Links.h"
#include "reports/MailingExport.h"
#include "reports/PrintoutWindow.h"
#include "reports/ProductionStatistics.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "settings/ClinicSettings.h"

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
    const QString configured = qEnvironmentVariable("KLV_WEB_PAGE");
    return configured.isEmpty() ? u"https://www.lumeda.pt/"_s : configured;
}

QString supportAddress()
{
    const QString configured = qEnvironmentVariable("KLV_SUPPORT_MAIL");
    return configured.isEmpty() ? u"suporte@lumeda.pt"_s : configured;
}

// A tool-bar picture: a small tooth with a short label under it.
QIcon toolIcon(const QString& label)
{
    QPixmap picture(26, 26);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.2));
    p.setBrush(Qt::white);
    QPainterPath tooth;
    tooth.moveTo(7, 4);
    tooth.cubicTo(7, 1, 12, 1, 13, 3);
    tooth.cubicTo(14, 1, 19, 1, 19, 4);
    tooth.cubicTo(19, 8, 17, 10, 16, 13);
    tooth.lineTo(14, 12);
    tooth.lineTo(12, 12);
    tooth.lineTo(10, 13);
    tooth.cubicTo(9, 10, 7, 8, 7, 4);
    p.drawPath(tooth);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x10, 0x30, 0x70));
    p.drawText(QRect(0, 13, 26, 13), Qt::AlignCenter, label);
    return QIcon(picture);
}

} // namespace

MainWindow::MainWindow(KlvApplication& application) : m_app(application)
{
    setObjectName(u"MainWindow"_s);
    setWindowTitle(u"KLV 2.9.9.7(.5) - "_s);
    resize(980, 660); // wide enough for every column of the treatments grid

    StatusHint = new QLabel(this);
    StatusLumeda = new QLabel(u"LUMEDA"_s, this);
    StatusLumeda->setFrameShape(QFrame::Panel);
    StatusLumeda->setFrameShadow(QFrame::Sunken);
    statusBar()->addWidget(StatusHint, 1);
    statusBar()->addPermanentWidget(StatusLumeda);

    DataSource1 = new controls::DataSource(this);
    DataSourceMat = new controls::DataSource(this);
    DataSourceRaioX = new controls::DataSource(this);
    DataSourceBdtr = new controls::DataSource(this);
    DataSourceKlvp = new controls::DataSource(this);
    for (controls::DataSource* source : {DataSource1, DataSourceMat, DataSourceRaioX, DataSourceBdtr, DataSourceKlvp})
        source->setErrorReporter([this](const QString& message) { m_app.services().dialogs.message(message); });

    buildMenus();
    buildToolBar();
    buildPages();

    // The menus' shortcuts win over the keys the boxes of this window use themselves (Ctrl+Z).
    qApp->installEventFilter(this);

    // Creation: page 0 selected, and the sound file of the last recording gone.
    TabbedNotebook1->setCurrentIndex(PageFicha);
    QFile::remove(QDir::current().absoluteFilePath(u"OK1.WAV"_s));
}

MainWindow::~MainWindow() = default;

data::DataModule& MainWindow::dm()
{
    return m_app.dataModule();
}

void MainWindow::guard(const std::function<void()>& command)
{
    try {
        command();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_app.services().dialogs.message(error.message());
    }
}

// ---- menus and tool bar -------------------------------------------------------------------

void MainWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& caption, const QString& hint = {}, const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setStatusTip(hint);
        action->setShortcut(shortcut);
        // The application's function keys work from every one of its windows (the charts above all).
        if (!shortcut.isEmpty() && shortcut[0].key() >= Qt::Key_F1 && shortcut[0].key() <= Qt::Key_F12)
            action->setShortcutContext(Qt::ApplicationShortcut);
        return action;
    };
    // An item whose window comes with a later part of the application: shown, not yet usable.
    auto pending = [](QAction* action) {
        action->setEnabled(false);
        return action;
    };

    menuAccoes = menuBar()->addMenu(u"&Acções"_s);
    menuAccoes->menuAction()->setStatusTip(u"Activa a janela de Mensagens para Comunicar com outros Computadores na Rede."_s);
    Imprimir1 = pending(item(menuAccoes, u"&Imprimir"_s, u"Imprime a Informação deste paciente"_s));
    QMenu* parametros = menuAccoes->addMenu(u"Parâmetros"_s);
    connect(item(parametros, u"&Empresa"_s, u"Abre o ecrân dos Parâmetros da empresa"_s), &QAction::triggered, this,
            [this] { Empresa1Click(); });
    ConfiguracaoRaioX1 = item(parametros, u"&Configuração Raio X"_s);
    connect(ConfiguracaoRaioX1, &QAction::triggered, this, [this] { ConfiguracaoRaioX1Click(); });
    connect(item(parametros, u"Visão Panorãmica"_s, {}, QKeySequence(Qt::Key_F8)), &QAction::triggered, this,
            [this] { Panoramica1Click(); });
    DenticaoLeite1 = item(parametros, u"Dentição de Leite (visão pan.)"_s);
    DenticaoLeite1->setCheckable(true);
    connect(item(parametros, u"Voz"_s), &QAction::triggered, this, [this] { Voz1Click(); });
    connect(item(parametros, u"Gravar posição dos ecrãns"_s), &QAction::triggered, this, [this] { SpeedButton6Click(); });
    connect(item(parametros, u"Limpar posições dos ecrans"_s), &QAction::triggered, this, [this] { Limparposiesdosecrans1Click(); });
    connect(item(menuAccoes, u"&Procura"_s, u"Pesquisa de paciente"_s, QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, [this] { Procura1Click(); });
    connect(item(menuAccoes, u"Procura Avançada"_s), &QAction::triggered, this, [this] { ProcuraAvancada1Click(); });
    Agenda1 = pending(item(menuAccoes, u"&Agenda"_s, u"Agenda para Médico"_s, QKeySequence(Qt::Key_F7)));
    Agenda1->setShortcutContext(Qt::ApplicationShortcut); // F7 from every window
    connect(Agenda1, &QAction::triggered, this, [this] { Agenda1Click(); });
    Maillings1 = item(menuAccoes, u"Mailling&s"_s, u"Cria um Ficheiro de exportação para Word/Access/Excell para Maillings"_s,
                      QKeySequence(Qt::Key_F9));
    Maillings1->setShortcutContext(Qt::ApplicationShortcut); // F9 from every window
    connect(Maillings1, &QAction::triggered, this, [this] { Maillings1Click(); });
    QMenu* grelhas = menuAccoes->addMenu(u"&Grelhas"_s);
    for (const auto& [caption, hint, page] : {std::tuple{u"&Pacientes"_s, u"Página da Grelha com a Informação de todos os Pacientes"_s, PageLista},
                                              std::tuple{u"&Tratamentos"_s, u"Página dos Tratamentos"_s, PageTratamentos},
                                              std::tuple{u"Pl&anos de Tratamento"_s, u"Página dos Planos de Tratamento"_s, PagePlanos}}) {
        const int target = page;
        connect(item(grelhas, caption, hint), &QAction::triggered, this, [this, target] {
            // The page's entry actions run even when it is already the current page.
            QSignalBlocker block(TabbedNotebook1);
            TabbedNotebook1->setCurrentIndex(target);
            TabbedNotebook1Change(target);
        });
    }
    QMenu* ordenar = menuAccoes->addMenu(u"&Ordenar"_s);
    Nome1 = item(ordenar, u"&Nome"_s, u"Ordenação da Base de Dados por Nome do Paciente"_s);
    NumerodeFicha1 = item(ordenar, u"N&úmero de Ficha"_s, u"Ordenação da Base de Dados por Número de Ficha do Paciente"_s);
    Nome1->setCheckable(true);
    NumerodeFicha1->setCheckable(true);
    NumerodeFicha1->setChecked(true);
    connect(Nome1, &QAction::triggered, this, [this] { Nome1Click(); });
    connect(NumerodeFicha1, &QAction::triggered, this, [this] { NumerodeFicha1Click(); });
    RestricaoDados1 = item(menuAccoes, u"Restrição de Dados"_s);
    RestricaoDados1->setCheckable(true);
    menuAccoes->addSeparator();
    connect(item(menuAccoes, u"&Fim"_s, u"Saír do programa"_s), &QAction::triggered, this, &QWidget::close);

    menuRegistos = menuBar()->addMenu(u"&Registos"_s);
    for (const auto& [caption, hint, button] : {std::tuple{u"&Primeiro"_s, u"Desloca-se para o Primeiro registo"_s, Button::First},
                                                std::tuple{u"&Último"_s, u"Desloca-se para o Último registo"_s, Button::Last},
                                                std::tuple{u"Pr&óximo"_s, u"Desloca-se para o Próximo registo"_s, Button::Next},
                                                std::tuple{u"&Anterior"_s, u"Desloca-se para o registo Anterior"_s, Button::Prior},
                                                std::tuple{u"&Novo"_s, u"Introdução de novo registo"_s, Button::Insert},
                                                std::tuple{u"Apa&gar"_s, u"Apagar registo da base de dados"_s, Button::Delete}}) {
        const Button target = button;
        QAction* action = item(menuRegistos, caption, hint);
        connect(action, &QAction::triggered, this, [this, target] { navigate(target); });
        if (button == Button::Insert)
            Novo1 = action;
        if (button == Button::Delete)
            Apagar1 = action;
    }

    QMenu* outros = menuBar()->addMenu(u"&Outros"_s);
    GestordeTarefas1 = pending(item(outros, u"&Gestor de Tarefas"_s));
    connect(GestordeTarefas1, &QAction::triggered, this, [this] { GestordeTarefas1Click(); });
    SistemadeRaioX1 = item(outros, u"Sistema de Raio &X"_s);
    connect(SistemadeRaioX1, &QAction::triggered, this, [this] { SpeedButton4Click(); });
    Log1 = item(outros, u"&Log"_s, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    Log1->setVisible(false);
    addAction(Log1); // a hidden item's shortcut still works through the window
    connect(Log1, &QAction::triggered, this, [this] { Log1Click(); });

    QMenu* ajuda = menuBar()->addMenu(u"Aju&da"_s);
    QAction* ajudaItem = item(ajuda, u"Aju&da..."_s, u"Ajuda do programa..."_s, QKeySequence(Qt::Key_F1));
    connect(ajudaItem, &QAction::triggered, this, [this] { Ajuda1Click(); });

    QMenu* web = menuBar()->addMenu(u"[ WEB ]"_s);
    connect(item(web, u"abrir página"_s), &QAction::triggered, this,
            [this] { m_app.services().links.open(QUrl(webPage())); });
    connect(item(web, u"enviar e-mail"_s), &QAction::triggered, this,
            [this] { m_app.services().links.mailTo(supportAddress(), u"Questão sobre as aplicações on-line"_s); });
}

void MainWindow::buildToolBar()
{
    QToolBar* bar = addToolBar(u"Ferramentas"_s);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setMovable(false);
    SpeedButton6 = new QToolButton(bar);
    SpeedButton6->setObjectName(u"SpeedButton6"_s);
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    const QString hint = u"NOVO: grava a posição dos ecrãn abertos. Abra-os, posicione-os e grave aqui."_s;
    SpeedButton6->setToolTip(hint);
    SpeedButton6->setStatusTip(hint);
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    SpeedButtonPanoramica = new QToolButton(bar);
    SpeedButtonPanoramica->setObjectName(u"SpeedButtonPanoramica"_s);
    SpeedButtonPanoramica->setIcon(toolIcon(u"PAN"_s));
    SpeedButtonPanoramica->setToolTip(u"Visão panorãmica... (F8 abre, ESC sai)"_s);
    SpeedButtonPanoramica->setStatusTip(SpeedButtonPanoramica->toolTip());
    connect(SpeedButtonPanoramica, &QToolButton::clicked, this, [this] { Panoramica1Click(); });
    bar->addWidget(SpeedButtonPanoramica);

    // A push button that runs a menu item's command and is usable exactly when the item is.
    auto command = [this, bar](const QString& name, const QString& hint, const QString& label, QAction* menuItem) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setIcon(toolIcon(label));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setEnabled(menuItem->isEnabled());
        connect(menuItem, &QAction::changed, button, [button, menuItem] { button->setEnabled(menuItem->isEnabled()); });
        connect(button, &QToolButton::clicked, menuItem, &QAction::trigger);
        bar->addWidget(button);
        return button;
    };
    SpeedButton4 = command(u"SpeedButton4"_s, u"Raio X"_s, u"RX"_s, SistemadeRaioX1);

    // The chart buttons, in their places on the bar; each stays down while its chart is open.
    auto toggle = [this, bar](const QString& name, const QString& hint, const QString& label) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setIcon(toolIcon(label));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        bar->addWidget(button);
        return button;
    };
    auto chartButton = [this, &toggle](int view, const QString& name, const QString& hint, const QString& label) {
        QToolButton* button = toggle(name, hint, label);
        button->setEnabled(false); // until the chart windows exist
        ChartButtons.insert(view, button);
        connect(button, &QToolButton::clicked, this, [this, view](bool down) { ChartButtonClick(view, down); });
    };
    chartButton(6, u"SpeedButton1C"_s, u"1º Consulta"_s, u"1C"_s);
    chartButton(5, u"SpeedButton1L"_s, u"Primeira Consulta da Dentição de Leite"_s, u"1L"_s);
    chartButton(3, u"SpeedButton3D"_s, u"Vista a 3D"_s, u"3D"_s);
    chartButton(4, u"SpeedButtonDL"_s, u"Dentição de Leite"_s, u"DL"_s);
    SpeedButtonTarefas = command(u"SpeedButtonTarefas"_s, u"Gestor de Tarefas"_s, u"GT"_s, GestordeTarefas1);
    chartButton(2, u"SpeedButtonVL"_s, u"Vista Lateral"_s, u"VL"_s);
    chartButton(1, u"SpeedButtonVT"_s, u"Vista de Topo"_s, u"VT"_s);
    // Pressed: the printout window is shown; released: it is closed. Usable with the menu item.
    SpeedButtonImprimir = toggle(u"SpeedButtonImprimir"_s, u"Imprimir Informação do paciente"_s, u"IMP"_s);
    SpeedButtonImprimir->setEnabled(Imprimir1->isEnabled());
    connect(Imprimir1, &QAction::changed, SpeedButtonImprimir, [this] { SpeedButtonImprimir->setEnabled(Imprimir1->isEnabled()); });
    SpeedButtonPesquisa = new QToolButton(bar);
    SpeedButtonPesquisa->setObjectName(u"SpeedButtonPesquisa"_s);
    SpeedButtonPesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButtonPesquisa->setToolTip(u"Pesquisa..."_s);
    SpeedButtonPesquisa->setStatusTip(u"Pesquisa..."_s);
    connect(SpeedButtonPesquisa, &QToolButton::clicked, this, [this] { Procura1Click(); });
    bar->addWidget(SpeedButtonPesquisa);
    SpeedButtonRestricao = toggle(u"SpeedButtonRestricao"_s, u"Restrição da Informação na Grelha por Ecrân"_s, u"RG"_s);
    connect(SpeedButtonRestricao, &QToolButton::clicked, this, [this] { SpeedButtonRestricaoClick(); });
    bar->addWidget(SpeedButton6);
    SpeedButtonAgenda = command(u"SpeedButtonAgenda"_s, u"Agenda de ligação ao NCM"_s, u"AG"_s, Agenda1);
    bar->addSeparator();

    DBNavigator1 = new controls::DBNavigator(bar);
    DBNavigator1->setObjectName(u"DBNavigator1"_s);
    DBNavigator1->setFlat(true);
    const QList<QPair<Button, QString>> hints{{Button::First, u"Primeiro"_s},        {Button::Prior, u"Anterior"_s},
                                              {Button::Next, u"Próximo"_s},          {Button::Last, u"Último"_s},
                                              {Button::Insert, u"Novo Registo"_s},   {Button::Delete, u"Remover Registo"_s},
                                              {Button::Edit, u"Editar o Registo"_s}, {Button::Post, u"Gravar"_s},
                                              {Button::Cancel, u"Cancelar"_s},       {Button::Refresh, u"Actualizar"_s}};
    for (const auto& [button, text] : hints)
        DBNavigator1->setHint(button, text);
    connect(DBNavigator1, &controls::DBNavigator::clicked, this, [this](Button button) { DBNavigator1Click(button); });
    bar->addWidget(DBNavigator1);
}

// ---- pages --------------------------------------------------------------------------------

void MainWindow::buildPages()
{
    TabbedNotebook1 = new TabbedNotebook(5, this);
    TabbedNotebook1->setObjectName(u"TabbedNotebook1"_s);
    const QStringList captions{u"Ficha Paciente"_s, u"Hist. Clínica"_s, u"Próteses"_s, u"Adicional"_s, u"Raios X"_s,
                               u"Tratamentos"_s,    u"Planos"_s,        u"Fact."_s,    u"Lista"_s};
    for (int i = 0; i < captions.size(); ++i) {
        QWidget* page = i == PageLista ? buildListPage() : new QWidget(this);
        TabbedNotebook1->addPage(captions[i], page);
    }
    connect(TabbedNotebook1, &TabbedNotebook::pageChanged, this, [this](int page) { TabbedNotebook1Change(page); });
    setCentralWidget(TabbedNotebook1);
}

QWidget* MainWindow::buildListPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages::headerStrip(u" Listagem de todos os Pacientes..."_s, page));
    DBGrid3 = new controls::DBGrid(page);
    DBGrid3->setObjectName(u"DBGrid3"_s);
    DBGrid3->setDataSource(DataSource1);
    DBGrid3->setReadOnly(true);
    DBGrid3->setRowSelect(true);
    const QString hint = u"Clique 2 vezes para ver a ficha pormenorizada... / Prima a Barra para Reordenar por Nome e Ficha"_s;
    DBGrid3->setToolTip(hint);
    DBGrid3->setStatusTip(hint);
    const QStringList fields{u"NF"_s,       u"NOME"_s,     u"MORADA"_s,  u"CPOSTAL"_s,  u"CIDADE"_s,    u"SEXO"_s,
                             u"TELEF"_s,    u"PROF"_s,     u"ESTADO"_s,  u"DNASC"_s,    u"IDADE"_s,     u"NATUR"_s,
                             u"NCONTRIB"_s, u"BENIF"_s,    u"BENIFIC"_s, u"PERUTENTE"_s, u"CENTROS"_s,  u"NCENTROS"_s,
                             u"MEDICO"_s,   u"D1CONS"_s,   u"NCONS"_s,   u"RECOMEND"_s, u"TRMED"_s,     u"MEDIC"_s,
                             u"NOMEMU"_s,   u"OPERADO"_s,  u"OPERADOQ"_s, u"PA"_s,      u"APARELHOS"_s, u"ULTVD"_s,
                             u"ULTVDM"_s,   u"RXPN"_s,     u"MN"_s,      u"PROTESE"_s,  u"COSPE"_s,     u"MEDO"_s};
    QStringList all = fields;
    for (int i = 1; i <= 16; ++i)
        all.append(u"R%1"_s.arg(i));
    QList<controls::GridColumn> columns;
    for (const QString& field : std::as_const(all)) {
        controls::GridColumn column;
        column.fieldName = field;
        column.titleAlignment = Qt::AlignCenter;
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
    DBGrid3->setColumns(columns);
    DBGrid3->setEnabled(false);
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] { DBGrid3DblClick(); });
    connect(DBGrid3, &controls::DBGrid::titleClicked, this, [this](int, const QString& field) { DBGrid3TitleClick(field); });
    connect(DBGrid3, &controls::DBGrid::columnEntered, this, [this](int) { DBGrid3ColEnter(); });
    layout->addWidget(DBGrid3, 1);
    return page;
}

void MainWindow::dataModuleReady()
{
    data::DataModule& data = dm();
    DataSource1->setDataset(&data.patients);
    DataSourceMat->setDataset(&data.materials);
    DataSourceRaioX->setDataset(&data.radiographs);
    DataSourceBdtr->setDataset(&data.treatments);
    DataSourceKlvp->setDataset(&data.plans);

    // The record pages need the data module's tables from their creation.
    PagePatient = new pages::PatientPage(data, DataSource1);
    PagePatient->isCurrentPage = [this] { return TabbedNotebook1->currentIndex() == PageFicha; };
    LabelFicha = PagePatient->LabelFicha;
    LabelNome = PagePatient->LabelNome;
    DBEditNome = PagePatient->DBEditNome;
    PageHistory = new pages::ClinicalHistoryPage(data, DataSource1);
    PageProsthesis = new pages::ProsthesisPage(data, DataSource1);
    PageAdditional = new pages::AdditionalPage(data, DataSource1, DataSourceMat);
    TabbedNotebook1->replacePage(PageFicha, PagePatient);
    TabbedNotebook1->replacePage(PageHistoria, PageHistory);
    TabbedNotebook1->replacePage(PageProteses, PageProsthesis);
    TabbedNotebook1->replacePage(PageAdicional, PageAdditional);
    Statistics = new reports::ProductionStatistics(data, this);
    PageAdditional->hostStatistics(Statistics->chooser(), Statistics->panel());
    connect(Statistics, &reports::ProductionStatistics::panelShownChanged, PageAdditional,
            [this](bool shown) { PageAdditional->showStatisticsPanel(shown); });
    PageTreatments = new pages::TreatmentsPage(data, DataSource1, DataSourceBdtr);
    PagePlans = new pages::PlansPage(data, DataSource1, DataSourceKlvp);
    TabbedNotebook1->replacePage(PageTratamentos, PageTreatments);
    TabbedNotebook1->replacePage(PagePlanos, PagePlans);
    PageRadiographs = new imaging::RadiographPage(data, DataSourceRaioX, m_app.services().dialogs);
    TabbedNotebook1->replacePage(PageRaiosX, PageRadiographs);
    registerPositionedWindow(imaging::RadiographZoom::WindowId, [this]() -> QWidget* { return PageRadiographs->latestZoom(); });
    MediaPlayer1 = new imaging::VoiceNotePlayer(data, m_app.services().sound, m_app.services().dialogs);
    PageAdditional->VoicePlace->layout()->addWidget(MediaPlayer1);
    data.hooks.closeSoundDevice = [this] { MediaPlayer1->closeDevice(); };
    PageAccount = new pages::AccountPage(data, DataSource1);
    TabbedNotebook1->replacePage(PageFact, PageAccount);
    setPatientOrder(Nome1->isChecked());
    TabbedNotebook1Change(TabbedNotebook1->currentIndex());
}

// ---- page change and navigation -----------------------------------------------------------

void MainWindow::TabbedNotebook1Change(int newTab)
{
    DBGrid3->setEnabled(false);
    const QList<Button> browse{Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                               Button::Edit,  Button::Post,  Button::Cancel, Button::Refresh};
    controls::DataSource* target = DataSource1;
    QList<Button> buttons = browse;
    switch (newTab) {
    case PageHistoria:
        buttons = {Button::Edit, Button::Post, Button::Cancel};
        break;
    case PageProteses:
        buttons = {Button::Edit, Button::Post, Button::Cancel};
        if (PageProsthesis)
            guard([this] { PageProsthesis->drawProsthesisMarks(); });
        break;
    case PageAdicional:
        target = DataSourceMat;
        break;
    case PageRaiosX:
        target = DataSourceRaioX;
        break;
    case PageTratamentos:
        target = DataSourceBdtr;
        break;
    case PagePlanos:
        target = DataSourceKlvp;
        break;
    case PageFact:
        if (PageAccount)
            guard([this] { PageAccount->BitBtn5Click(); });
        break;
    case PageLista:
        buttons = {Button::First, Button::Prior, Button::Next, Button::Last, Button::Edit, Button::Post, Button::Cancel,
                   Button::Refresh};
        DBGrid3->setEnabled(true);
        break;
    default:
        break;
    }
    DBNavigator1->setDataSource(target);
    for (int b = 0; b < controls::DBNavigator::buttonCount; ++b)
        DBNavigator1->setButtonVisible(Button(b), buttons.contains(Button(b)));
}

bool MainWindow::navigate(Button button)
{
    return DBNavigator1->doAction(button);
}

void MainWindow::DBNavigator1Click(Button button)
{
    if (!m_app.hasDataModule())
        return;
    const int page = TabbedNotebook1->currentIndex();
    data::DataModule& data = dm();
    guard([&] {
        if (button == Button::Insert) {
            const QVariant nf = data.patients.fieldByName(u"NF"_s).value();
            switch (page) {
            case PageFicha:
                if (MediaPlayer1)
                    MediaPlayer1->offerRecordOnly();
                if (DBEditNome)
                    DBEditNome->setFocus();
                break;
            case PageAdicional:
                if (PageAdditional)
                    PageAdditional->materialInserted();
                break;
            case PageRaiosX:
                data.radiographs.fieldByName(u"NFRX"_s).setValue(nf);
                data.radiographs.fieldByName(u"NUMIMG"_s).setAsInteger(data.radiographs.recordCount() + 1);
                break;
            case PageTratamentos:
                data.treatments.fieldByName(u"NFTR"_s).setValue(nf);
                data.treatments.fieldByName(u"CF"_s).setAsInteger(0);
                break;
            case PagePlanos:
                data.plans.fieldByName(u"NFP"_s).setValue(nf);
                break;
            default:
                break;
            }
            return;
        }
        const bool move = button == Button::First || button == Button::Prior || button == Button::Next || button == Button::Last;
        if (!move && button != Button::Refresh)
            return;
        if (page == PageFicha) {
            if (move)
                data.patients.refresh(); // changes made meanwhile by others are seen
            if (showVisibleCharts)
                showVisibleCharts();
            if (MediaPlayer1)
                MediaPlayer1->pointAtPatient();
        } else if (page == PageFact && PageAccount) {
            PageAccount->BitBtn5Click();
        }
    });
}

void MainWindow::RefreshCurrentPatient()
{
    if (navigate(Button::Refresh))
        return;
}

// ---- patient order and the list page ------------------------------------------------------

void MainWindow::setPatientOrder(bool byName)
{
    Nome1->setChecked(byName);
    NumerodeFicha1->setChecked(!byName);
    if (!LabelNome || !LabelFicha)
        return;
    QFont bold = LabelNome->font();
    bold.setBold(true);
    QFont normal = bold;
    normal.setBold(false);
    LabelNome->setFont(byName ? bold : normal);
    LabelFicha->setFont(byName ? normal : bold);
}

void MainWindow::Nome1Click()
{
    setPatientOrder(true);
    guard([this] { dm().patients.setIndexFieldNames(u"NOME"_s); });
}

void MainWindow::NumerodeFicha1Click()
{
    setPatientOrder(false);
    guard([this] { dm().patients.setIndexFieldNames(u"NF"_s); });
}

void MainWindow::DBGrid3DblClick()
{
    TabbedNotebook1->setCurrentIndex(PageFicha);
}

void MainWindow::DBGrid3TitleClick(const QString& fieldName)
{
    if (fieldName.compare(u"NF"_s, Qt::CaseInsensitive) == 0)
        NumerodeFicha1Click();
    else if (fieldName.compare(u"NOME"_s, Qt::CaseInsensitive) == 0)
        Nome1Click();
}

void MainWindow::DBGrid3ColEnter()
{
    if (showVisibleChartsFromList)
        showVisibleChartsFromList();
}

// ---- positions, log, help, settings -------------------------------------------------------

void MainWindow::registerPositionedWindow(int id, QWidget* window)
{
    registerPositionedWindow(id, [shown = QPointer<QWidget>(window)]() -> QWidget* { return shown; });
}

void MainWindow::registerPositionedWindow(int id, std::function<QWidget*()> window)
{
    m_positioned.append({id, std::move(window)});
    // Stored in this order by the positions command.
    static const QList<int> order{1, 2, 3, 4, 6, 7, 11, 10, 14, 30, 31, 32, 33};
    std::stable_sort(m_positioned.begin(), m_positioned.end(),
                     [](const auto& a, const auto& b) { return order.indexOf(a.first) < order.indexOf(b.first); });
}

void MainWindow::chartsReady()
{
    chart::ChartWindows& charts = m_app.Charts();
    for (QToolButton* button : std::as_const(ChartButtons))
        button->setEnabled(true);
    // After a move, the visible charts show again and so redraw for the patient.
    showVisibleCharts = [&charts] { charts.showVisibleAgain({3, 6, 4, 5, 1, 2}); };
    showVisibleChartsFromList = [&charts] { charts.showVisibleAgain({3, 6, 5, 4, 1, 2}); };
    chart::installArchCommands(charts);
}

void MainWindow::printoutReady()
{
    connect(SpeedButtonImprimir, &QToolButton::clicked, this, [this](bool down) { SpeedButtonImprimirClick(down); });
    // The menu item flips the button and then does what the button does.
    connect(Imprimir1, &QAction::triggered, SpeedButtonImprimir, &QToolButton::click);
    Imprimir1->setEnabled(true);
}

void MainWindow::SpeedButtonImprimirClick(bool down)
{
    QWidget& printout = m_app.printout();
    if (!down) {
        printout.close();
        return;
    }
    printout.show();
    printout.raise();
    printout.activateWindow();
}

void MainWindow::chartPicturesTaken()
{
    TabbedNotebook1->setCurrentIndex(PageTratamentos);
    for (int view : {3, 2, 5, 1, 6, 4}) {
        ChartButtons.value(view)->setChecked(false);
        ChartButtonClick(view, false);
    }
}

void MainWindow::Panoramica1Click()
{
    if (m_app.hasDataModule())
        chart::PanoramicView::open(m_app.Charts(), DenticaoLeite1->isChecked());
}

void MainWindow::ChartButtonClick(int view, bool down)
{
    if (!m_app.hasDataModule())
        return;
    chart::ChartWindows& charts = m_app.Charts();
    ChartButtons.value(view)->setChecked(down);
    if (down) {
        TabbedNotebook1->setCurrentIndex(PageTratamentos);
        charts.guard([&] { charts.showChart(view); });
        return;
    }
    charts.window(view).hide();
    afterChartClosed();
}

void MainWindow::afterChartClosed()
{
    chart::ChartWindows& charts = m_app.Charts();
    for (int view = 1; view <= 6; ++view) {
        if (ChartButtons.value(view)->isChecked()) {
            charts.guard([&] { charts.showChart(view); });
            return;
        }
    }
    guard([this] { dm().treatments.setFiltered(false); });
    SpeedButtonRestricao->setChecked(false);
}

void MainWindow::SpeedButtonRestricaoClick()
{
    chart::ChartWindows& charts = m_app.Charts();
    if (charts.currentView() != 0)
        charts.guard([&] { charts.redraw(charts.currentView()); });
}

void MainWindow::Voz1Click()
{
    // The voice button is never down: its handler closes the four treatment charts and places them.
    SpeedButtonPanoramica->setEnabled(true);
    SpeedButton6->setEnabled(true);
    chart::ChartWindows& charts = m_app.Charts();
    for (const auto& [view, left] : {std::pair{1, 613}, std::pair{2, 395}, std::pair{3, 593}, std::pair{4, 413}}) {
        ChartButtons.value(view)->setChecked(false);
        ChartButtonClick(view, false);
        charts.window(view).move(left, 0);
    }
}

void MainWindow::Procura1Click()
{
    TabbedNotebook1->setCurrentIndex(PageFicha);
    QWidget& quick = m_app.quickSearch();
    quick.show();
    quick.raise();
    quick.activateWindow();
}

void MainWindow::ProcuraAvancada1Click()
{
    QWidget& advanced = m_app.advancedSearch();
    advanced.show();
    advanced.raise();
    advanced.activateWindow();
}

void MainWindow::Agenda1Click()
{
    QWidget& agenda = m_app.agenda();
    agenda.show();
    agenda.raise();
    agenda.activateWindow();
}

void MainWindow::GestordeTarefas1Click()
{
    if (QWidget* tasks = m_app.taskManager()) {
        tasks->show();
        tasks->raise();
        tasks->activateWindow();
    }
}

void MainWindow::showPatientFile()
{
    TabbedNotebook1->setCurrentIndex(PageFicha);
    RefreshCurrentPatient();
}

void MainWindow::Empresa1Click()
{
    auto* window = new settings::ClinicSettings(dm(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void MainWindow::Maillings1Click()
{
    if (!Mailing)
        Mailing = new reports::MailingExport(dm(), this);
    Mailing->show();
    Mailing->raise();
    Mailing->activateWindow();
}

void MainWindow::SpeedButton6Click()
{
    guard([this] {
        data::DataModule& data = dm();
        data.saveWindowPosition(100, y(), x(), height(), width());
        for (const auto& [id, current] : std::as_const(m_positioned)) {
            QWidget* window = current();
            if (!window || !window->isVisible())
                continue;
            try {
                data.saveWindowPosition(id, window->y(), window->x(), window->height(), window->width());
            } catch (const engine::EngineError&) {
                if (id != imaging::RadiographZoom::WindowId) // the zoom window's failure is ignored
                    throw;
            }
        }
        m_app.services().dialogs.message(
            u"As posições/dimensões dos ecrans abertos foram guardadas.\rDa próxima vez que os abrir, voltarão a esta posição."_s);
    });
}

void MainWindow::Limparposiesdosecrans1Click()
{
    guard([this] { dm().forgetWindowPositions(); });
}

void MainWindow::Log1Click()
{
    auto* viewer = new data::LogViewer(dm());
    viewer->show();
}

void MainWindow::Ajuda1Click()
{
    m_app.services().help.showContents(QString::fromLatin1(KlvApplication::helpFile));
}

std::unique_ptr<platform::IniFile> MainWindow::OpenIniFile()
{
    return std::make_unique<platform::IniFile>(QDir::current().absoluteFilePath(u"LM.ini"_s));
}

void MainWindow::SpeedButton4Click()
{
    const Services& services = m_app.services();
    guard([&] {
        imaging::ImagingLink(dm(), services.dialogs, services.clock, services.imaging, [this] { return OpenIniFile(); })
            .sendCurrentPatient();
    });
}

void MainWindow::ConfiguracaoRaioX1Click()
{
    imaging::ImagingLinkSettings::open(m_app.services().dialogs, [this] { return OpenIniFile(); }, this);
}

bool MainWindow::isMenuShortcut(const QKeyEvent& key) const
{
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
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && MediaPlayer1)
        guard([this] { MediaPlayer1->pointAtPatient(); });
    if (event->type() == QEvent::StatusTip) {
        StatusHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_app.hasDataModule()) {
        // A row being typed is saved rather than lost when the window closes.
        bool saved = true;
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
    }
    m_app.services().help.close();
    event->accept();
    // The other windows have no parent: closing this one ends the application all the same.
    QCoreApplication::quit();
}

} // namespace app
