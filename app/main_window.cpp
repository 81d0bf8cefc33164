/*
 * Builds the main window with the control panel on top, the step grid below it bound to a model
 * over document_, the menus, the generator and pattern panels, and, on demand, a preview with DMX
 * panels. Almost every user action goes through run(). run() closes the grid's editor while
 * keeping the keyboard, runs the handler inside errorGuard_ and the grid's quiet reshaping, and
 * then, if the handler set a flag, gives the grid the keyboard or marks the recovery state clean.
 * Faults the guard catches lead to recover(), which redraws the counts and, for some faults, the
 * whole table. The model's change signals drive the count fields and the recovery keeper.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <utility>

#include "app/accessible_names.h"
#include "app/app_texts.h"
#include "app/block_editing.h"
#include "app/dialogs.h"
#include "app/menu_keyboard.h"
#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "app/panels/control_panel.h"
#include "app/panels/generator_panel.h"
#include "app/preview/accessible_factory.h"
#include "app/preview/dmx_input_panel.h"
#include "app/preview/dmx_output_panel.h"
#include "dmx/frame_sink.h"
#include "dmx/frame_source.h"
#include "file/file_error.h"
#include "file/ola_show.h"
#ifdef VAROLUX_DMX_OLA
#include "dmx/ola_frame_sink.h"
#include "dmx/ola_frame_source.h"
#endif
#include "app/common/current_step.h"
#include "app/common/music_state.h"
#include "app/common/play_position.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/panels/spin_control.h"
#include "app/preview/preview_dock.h"
#include "app/preview/preview_window.h"
#include "app/recovery_bar.h"
#include "app/recovery_keeper.h"
#include "app/undo_actions.h"
#include "app/window_parts.h"
#include "app/window_undo_keys.h"
#include "table/random_source.h"
#include "table/switching_sequence.h"

namespace {

// The initial size; the constructor centres the window at this size on the primary screen.
constexpr int kFormWidth = 783;
constexpr int kFormHeight = 540;
// The space left of "laden", kept on the right of the panel too.
constexpr int kPanelMargin = 8;

constexpr char kTooFewChannelsText[] =
    "Um eine Farbe einzustellen müssen mindestens 3 Kanäle angesteuert werden.";
constexpr char kLitCountFittedText[] = "Achtung: Anzahl der Kanäle wurde angepasst";
constexpr char kShowTooLargeText[] =
    "Die Show wäre größer als 1 GB und wurde nicht exportiert. Kürzere Dimmzeiten machen sie "
    "kleiner.";
constexpr char kFirstAfterLastText[] = "Achtung: Der erste Kanal liegt hinter dem letzten.";
constexpr char kWidthFittedText[] = "Achtung: Breite wurde angepasst";
constexpr char kTooFewSweepChannelsText[] =
    "Für einen Farbverlauf mindestens drei Kanäle einstellen.";

// QFile::encodeName converts to the file system's 8-bit encoding, so a name with umlauts reaches
// the exporter as the bytes the system expects.
std::string nativePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Without VAROLUX_DMX_OLA both factories are empty, and addDmxPanels() then adds neither DMX
// panel.
MainWindow::FrameSinkFactory defaultFrameSinkFactory() {
#ifdef VAROLUX_DMX_OLA
    return [] { return std::make_unique<OlaFrameSink>(); };
#else
    return {};
#endif
}

MainWindow::FrameSourceFactory defaultFrameSourceFactory() {
#ifdef VAROLUX_DMX_OLA
    return [] { return std::make_unique<OlaFrameSource>(); };
#else
    return {};
#endif
}

// The output sends what the preview shows: the current step while paused, the playback's
// frame while playing.
DmxOutputPanel* addDmxOutput(PreviewWindow& preview, std::unique_ptr<FrameSink> sink) {
    // Channels are numbered from 1, so channel 1 reads shownValues()[0]. The count and the values
    // are read again on every call, so they follow whatever the preview shows at that moment.
    const PreviewWindow* shown = &preview;
    FrameProvider provider{
        [shown] { return static_cast<int>(shown->shownValues().size()); },
        [shown](int channel) { return int{shown->shownValues()[std::size_t(channel - 1)]}; }};
    auto* panel = new DmxOutputPanel(std::move(provider), std::move(sink));
    preview.addPanel(panel);
    return panel;
}

}  // namespace

template <typename Sender, typename Signal>
void MainWindow::handle(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this,
            [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

// With no dialogs passed in, the window makes its own QtDialogs and owns it; otherwise it only
// uses the ones it was given. The error guard reports every fault to recover().
MainWindow::MainWindow(Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ownDialogs_(dialogs ? nullptr : std::make_unique<QtDialogs>()),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      seedSource_(&RandomSource::clockSeed),
      frameSinkFactory_(defaultFrameSinkFactory()),
      frameSourceFactory_(defaultFrameSourceFactory()),
      errorGuard_(this, *dialogs_, [this](ErrorGuard::Fault fault) { recover(fault); }) {
    installAccessibleFactory();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kFormCaption));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);
    // The panel sits on top, and the grid, added with stretch factor 1, takes the remaining
    // height.
    controlPanel = new ControlPanel(client);
    layout->addWidget(controlPanel);
    connectPanel();
    // buildGrid() places the grid in centralWidget(), so it has to come after setCentralWidget().
    buildGrid();
    layout->addWidget(grid, 1);
    // The menus come after the grid: buildGridMenu() sets the grid's context menu, and
    // buildBlockEditing() takes the grid and the model.
    buildMenus();
    generatorPanel = new GeneratorPanel(client);
    handle(generatorPanel->generateButton, &QPushButton::clicked, &MainWindow::generateClicked);
    connect(generatorPanel->cancelButton, &QPushButton::clicked, this,
            [this] { generatorCancelled(); });
    buildPatternPanels(client);
    for (QLineEdit* field : {generatorPanel->litField, generatorPanel->changesField}) {
        leaveUndoToTheWindow(field);
    }
    for (QWidget* panel :
         std::initializer_list<QWidget*>{controlPanel, chasePanel, colourSweepPanel}) {
        for (QLineEdit* field : panel->findChildren<QLineEdit*>()) leaveUndoToTheWindow(field);
    }
    setAccessibleNames(*this);

    // Narrower, the panel would cut off its right-hand controls; its height is fixed already.
    setMinimumWidth(controlPanel->controlsRect().right() + 1 + kPanelMargin);
    resize(kFormWidth, kFormHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves the top-left corner so that the window's centre lands on the centre of the
        // screen's available area.
        move(screen->availableGeometry().center() - rect().center());
    }

    // The spin controls coming up write their counts into the fields, which sizes and refreshes
    // the table before anybody sees it.
    controlPanel->comeUp();
    // Each feature gets run() as a callback, so its handlers take the same keyboard, guard and
    // flag path as the window's own.
    attachFeatures({*this, document_, *grid, *model_, *currentStep_, *musicState_, *playPosition_,
                    *dialogs_, *viewMenu, *gridMenu, [this](const auto& handler) { run(handler); },
                    [this] { return fileName_; }});
    // Clears the undo history only after the panel's fields have been filled, so nothing done
    // while the window was being built can be undone.
    document_.clearHistory();
    grid->selectCellQuietly(model_->index(0, 0));
    grid->setFocus();
    // Last, so the keeper only hears of changes made after the window is complete.
    startRecovery();
}

MainWindow::~MainWindow() {
    recovery_.reset();
    // Focus moves while the children go; the count fields go first, and with them what shows the
    // document's changes in the window.
    disconnect(countFieldLeft_);
    // Removes every connection from the model to this window, including showCounts() and the
    // recovery notices, before the model goes.
    disconnect(model_, nullptr, this, nullptr);
    // The preview reads the document and watches the model and the grid's selection.
    delete previewDock;
    // The grid and its model read the document, which goes before the base class deletes
    // children.
    delete centralWidget();
    delete model_;
}

void MainWindow::connectPanel() {
    handle(controlPanel, &ControlPanel::loadRequested, &MainWindow::loadClicked);
    handle(controlPanel, &ControlPanel::saveRequested, &MainWindow::saveClicked);
    connect(controlPanel, &ControlPanel::shiftRequested, this,
            [this](ShiftDirection direction, ShiftKind kind) {
                run([this, direction, kind] { shiftClicked(direction, kind); });
            });
    connect(controlPanel, &ControlPanel::copyRequested, this, [this](CopyDirection direction) {
        run([this, direction] { copyClicked(direction); });
    });
    handle(controlPanel, &ControlPanel::colourRequested, &MainWindow::colourClicked);
    // Count edits use guarded() rather than run(): the keyboard stays in the count field, and the
    // grid's editor is not touched.
    connect(controlPanel, &ControlPanel::stepsEdited, this,
            [this](int steps) { guarded([&] { document_.setSteps(steps); }); });
    connect(controlPanel, &ControlPanel::channelsEdited, this,
            [this](int channels) { guarded([&] { document_.setChannels(channels); }); });
}

void MainWindow::buildGrid() {
    grid = new StepGrid(centralWidget());
    grid->setObjectName(QStringLiteral("StringGrid1"));
    model_ = new StepTableModel(document_, this);
    // Typing into cells goes through the model and is guarded the same way, but not through run().
    model_->setGuard([this](const std::function<void()>& typing) { errorGuard_.run(typing); });
    // Keeps the count fields in step with every document change the model reports, undo and
    // loading included.
    connect(model_, &StepTableModel::documentChanged, this, [this] { showCounts(); });
    grid->setModel(model_);
    currentStep_ = new CurrentStep(this);
    musicState_ = new MusicState(this);
    playPosition_ = new PlayPosition(this);
    grid->followCurrentStep(*currentStep_);
    handle(grid, &StepGrid::selectingCell, &MainWindow::cellSelecting);
    handle(grid, &StepGrid::exited, &MainWindow::gridLeft);
}

// The menus of the menu bar in their order, then the grid's context menu.
void MainWindow::buildMenus() {
    buildSequencesMenu();
    buildFileMenu();
    buildEditMenu();
    buildStepMenu();
    buildViewMenu();
    buildGridMenu();
    // Made once every menu of the bar exists.
    menuKeyboard_ = new MenuKeyboard(*menuBar());
}

void MainWindow::buildSequencesMenu() {
    sequencesMenu = menuBar()->addMenu(QString::fromUtf8("&Verläufe"));
    sequencesMenu->setObjectName(QStringLiteral("Verlufe1"));
    randomSwitchingAction = sequencesMenu->addAction(QString::fromUtf8("&zufällig einschalten"));
    randomSwitchingAction->setObjectName(QStringLiteral("zuflligeinschalten1"));
    connect(randomSwitchingAction, &QAction::triggered, this,
            [this] { randomSwitchingTriggered(); });
    chaseAction = sequencesMenu->addAction(QStringLiteral("&Lauflicht"));
    chaseAction->setObjectName(QStringLiteral("Lauflicht1"));
    connect(chaseAction, &QAction::triggered, this, [this] { chaseTriggered(); });
    colourSweepAction = sequencesMenu->addAction(QStringLiteral("&Farbverlauf"));
    colourSweepAction->setObjectName(QStringLiteral("Farbverlauf1"));
    connect(colourSweepAction, &QAction::triggered, this, [this] { colourSweepTriggered(); });
}

void MainWindow::buildPatternPanels(QWidget* client) {
    chasePanel = new ChasePanel(client);
    handle(chasePanel->generateButton, &QPushButton::clicked, &MainWindow::chaseGenerateClicked);
    connect(chasePanel->cancelButton, &QPushButton::clicked, this,
            [this] { closeGeneratorPanel(chasePanel); });
    colourSweepPanel = new ColourSweepPanel(client);
    handle(colourSweepPanel->generateButton, &QPushButton::clicked,
           &MainWindow::colourSweepGenerateClicked);
    connect(colourSweepPanel->cancelButton, &QPushButton::clicked, this,
            [this] { closeGeneratorPanel(colourSweepPanel); });
}

void MainWindow::buildFileMenu() {
    fileMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
    fileMenu->setObjectName(QStringLiteral("Datei1"));
    newAction = fileMenu->addAction(QStringLiteral("&Neu"));
    newAction->setObjectName(QStringLiteral("Neu1"));
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    handle(newAction, &QAction::triggered, &MainWindow::newTriggered);
    loadAction = fileMenu->addAction(QString::fromUtf8("&Laden …"));
    loadAction->setObjectName(QStringLiteral("Laden1"));
    loadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction = fileMenu->addAction(QString::fromUtf8("&Speichern …"));
    saveAction->setObjectName(QStringLiteral("Speichern1"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Loading and saving from the menu or by key first treat pending input the way a click on the
    // panel's buttons would, which handle() alone would not do.
    connect(loadAction, &QAction::triggered, this, [this] {
        run([this] {
            leaveAsForAButton();
            loadClicked();
        });
    });
    connect(saveAction, &QAction::triggered, this, [this] {
        run([this] {
            leaveAsForAButton();
            saveClicked();
        });
    });
    fileMenu->addSeparator();
    restoreSessionAction =
        fileMenu->addAction(QString::fromUtf8("Letzte Sitzung &wiederherstellen"));
    restoreSessionAction->setObjectName(QStringLiteral("LetzteSitzungwiederherstellen1"));
    // Disabled until showOfferedSession() finds a session; the file menu re-checks every time it
    // opens.
    restoreSessionAction->setEnabled(false);
    handle(restoreSessionAction, &QAction::triggered, &MainWindow::restoreSessionTriggered);
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { showOfferedSession(); });
    fileMenu->addSeparator();
    exportShowAction = fileMenu->addAction(QString::fromUtf8("Als OLA-Show &exportieren …"));
    exportShowAction->setObjectName(QStringLiteral("AlsOLAShowexportieren1"));
    handle(exportShowAction, &QAction::triggered, &MainWindow::exportShowTriggered);
}

// Every change of the document reaches the model, so the model's notifications tell the keeper.
void MainWindow::startRecovery() {
    recovery_ = std::make_unique<RecoveryKeeper>(
        document_, recoveryFolderPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
        std::cerr);
    // All seven notices from the model count as a change of the document for the keeper.
    const auto changed = [this] { recovery_->changed(); };
    connect(model_, &QAbstractItemModel::dataChanged, this, changed);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, changed);
    connect(model_, &QAbstractItemModel::modelReset, this, changed);
    connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model_, &QAbstractItemModel::columnsInserted, this, changed);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, changed);
    showOfferedSession();
    recoveryBar = new RecoveryBar(*recovery_, *restoreSessionAction, *grid);
}

void MainWindow::showOfferedSession() {
    const QString text = QString::fromUtf8("Letzte Sitzung &wiederherstellen");
    const auto session = recovery_->offered();
    restoreSessionAction->setEnabled(session.has_value());
    if (!session) {
        restoreSessionAction->setText(text);
        return;
    }
    const QString when =
        QDateTime::fromSecsSinceEpoch(session->writtenAt).toString(QStringLiteral("dd.MM. HH:mm"));
    // The first arg() fills %1 and %2 with the text and the time, and the next two fill the
    // counts. For example, 16 steps and 24 channels end the text with "(…, 16 × 24)".
    restoreSessionAction->setText(QString::fromUtf8("%1 (%2, %3 × %4)")
                                      .arg(text, when)
                                      .arg(session->steps)
                                      .arg(session->channels));
}

void MainWindow::restoreSessionTriggered() {
    if (const auto session = recovery_->offered()) {
        // takeOver() may give nothing back, and then nothing is loaded. The counts are set before
        // the table is restored, all in one load of kind Restore, and the menu entry is re-read in
        // either case.
        if (const auto state = recovery_->takeOver(*session)) {
            document_.load(
                [&state](StepTable& table, StepCounts& counts) {
                    counts.setSteps(state->steps);
                    counts.setChannels(state->channels);
                    table.restore(state->table);
                },
                EditKind::Restore, state->setup);
        }
    }
    showOfferedSession();
}

void MainWindow::buildEditMenu() {
    editMenu = menuBar()->addMenu(QString::fromUtf8("&Bearbeiten"));
    editMenu->setObjectName(QStringLiteral("Bearbeiten1"));
    undoAction = editMenu->addAction(QString::fromUtf8("&Rückgängig"));
    undoAction->setObjectName(QStringLiteral("Rckgngig1"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction = editMenu->addAction(QString::fromUtf8("&Wiederherstellen"));
    redoAction->setObjectName(QStringLiteral("Wiederherstellen1"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(undoAction, &QAction::triggered, this, [this] { undoTriggered(); });
    connect(redoAction, &QAction::triggered, this, [this] { redoTriggered(); });
    undoActions_ = std::make_unique<UndoActions>(document_, *undoAction, *redoAction);
    buildBlockEditing();
    countFieldLeft_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // The keyboard sent to a button on purpose (Ctrl+Tab) stays there after its operation.
            buttonTookKeyboardFromGrid_ = controlPanel->isKeyboardButton(now) &&
                                          !grid->leavingByKey() && old &&
                                          (old == grid || grid->isAncestorOf(old));
            if (controlPanel->isCountField(old)) errorGuard_.run([this] { document_.endVisit(); });
        });
}

void MainWindow::buildBlockEditing() {
    blockEditing =
        new BlockEditing({this, document_, *grid, *model_, *dialogs_,
                          [this](const std::function<void()>& handler) { run(handler); }},
                         *editMenu);
}

// The step operations of the panel and the grid's context menu. Their keys work in the whole
// window, the open editor included: none of them is a key of a text field. The first key of each
// is one that GNOME, KDE Plasma, Xfce and evilwm leave to programs; the Ctrl+Alt one, which
// several of them take for themselves, stays second.
void MainWindow::buildStepMenu() {
    stepMenu = menuBar()->addMenu(QStringLiteral("&Schritt"));
    stepMenu->setObjectName(QStringLiteral("Schritt1"));
    constexpr auto kAltShift = Qt::ALT | Qt::SHIFT;
    constexpr auto kCtrlShift = Qt::CTRL | Qt::SHIFT;
    constexpr auto kCtrlAlt = Qt::CTRL | Qt::ALT;
    stepAction("Kanäle nach &rechts schieben", "Kanlenachrechtsschieben1",
               {kAltShift | Qt::Key_Right, kCtrlAlt | Qt::Key_Right},
               &MainWindow::shiftRightClicked);
    stepAction("Kanäle nach &links schieben", "Kanlenachlinksschieben1",
               {kAltShift | Qt::Key_Left, kCtrlAlt | Qt::Key_Left}, &MainWindow::shiftLeftClicked);
    stepAction("Kanäle nach rechts r&otieren", "Kanlenachrechtsrotieren1",
               {kCtrlShift | Qt::Key_R, kCtrlAlt | Qt::SHIFT | Qt::Key_Right},
               &MainWindow::rotateRightClicked);
    stepAction("Kanäle nach links ro&tieren", "Kanlenachlinksrotieren1",
               {kCtrlShift | Qt::Key_L, kCtrlAlt | Qt::SHIFT | Qt::Key_Left},
               &MainWindow::rotateLeftClicked);
    stepMenu->addSeparator();
    stepAction("In den Schritt dar&unter kopieren", "IndenSchrittdarunterkopieren1",
               {kAltShift | Qt::Key_Down, kCtrlAlt | Qt::Key_Down}, &MainWindow::copyDownClicked);
    stepAction("In den Schritt darü&ber kopieren", "IndenSchrittdarberkopieren1",
               {kAltShift | Qt::Key_Up, kCtrlAlt | Qt::Key_Up}, &MainWindow::copyUpClicked);
    stepMenu->addSeparator();
    stepAction("Zeile &einfügen", "Zeileeinfgen1", {kCtrlShift | Qt::Key_I, kCtrlAlt | Qt::Key_I},
               &MainWindow::insertStepTriggered);
    stepAction("Zeile lö&schen", "Zeilelschen1", {kCtrlShift | Qt::Key_D, kCtrlAlt | Qt::Key_D},
               &MainWindow::deleteStepTriggered);
    stepMenu->addSeparator();
    stepAction("RGB-&Farbe einstellen …", "RGBFarbeeinstellen1",
               {kCtrlShift | Qt::Key_F, kCtrlAlt | Qt::Key_F}, &MainWindow::colourClicked);
}

void MainWindow::stepAction(const char* text, const char* objectName,
                            const QList<QKeySequence>& keys, Handler handler) {
    QAction* action = stepMenu->addAction(QString::fromUtf8(text));
    action->setObjectName(QLatin1String(objectName));
    action->setShortcuts(keys);
    handle(action, &QAction::triggered, handler);
}

void MainWindow::buildViewMenu() {
    viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    viewMenu->setObjectName(QStringLiteral("Ansicht1"));
    previewAction = viewMenu->addAction(QStringLiteral("&Vorschau"));
    previewAction->setObjectName(QStringLiteral("Vorschau1"));
    previewAction->setCheckable(true);
    // For a checkable action, triggered carries the new state. Checking opens the preview, making
    // it on first use; unchecking closes the dock if there is one.
    connect(previewAction, &QAction::triggered, this, [this](bool open) {
        if (open) previewTriggered();
        if (!open && previewDock) previewDock->close();
    });
}

void MainWindow::buildGridMenu() {
    // A child of the window but not on the menu bar. Its entries have no keys, which is why they
    // stay out of the key list.
    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("popup_liste"));
    insertStepAction = gridMenu->addAction(QString::fromUtf8("Zeile &einfügen"));
    insertStepAction->setObjectName(QStringLiteral("Zeileeinfgen"));
    deleteStepAction = gridMenu->addAction(QString::fromUtf8("Zeile &löschen"));
    deleteStepAction->setObjectName(QStringLiteral("Zeilelschen2"));
    grid->setContextMenu(gridMenu);
    handle(insertStepAction, &QAction::triggered, &MainWindow::insertStepTriggered);

    handle(deleteStepAction, &QAction::triggered, &MainWindow::deleteStepTriggered);
}

bool MainWindow::event(QEvent* event) {
    // The title is reset on every activation; the event then goes on to the base class, whose
    // result is returned.
    if (event->type() == QEvent::WindowActivate) windowActivated();
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The base class decides whether to close. The recovery state is finished only if the event is
    // still accepted, so a refused close leaves it running.
    if (event->isAccepted()) recovery_->finish();
}

bool MainWindow::keyboardInGrid() const {
    // The window's own focus child: while a menu is open, the application's focus is the menu's.
    const QWidget* focus = focusWidget();
    if (!focus) return false;
    if (controlPanel->isKeyboardButton(focus)) return buttonTookKeyboardFromGrid_;
    return focus == grid || grid->isAncestorOf(focus);
}

void MainWindow::keepKeyboard(const std::function<void()>& operation) {
    // With the keyboard in the grid, the open editor is closed first, the operation runs, and the
    // grid takes the keyboard back. Otherwise the operation runs with the focus left where it is.
    const bool inGrid = keyboardInGrid();
    if (inGrid) grid->closeEditorKeepingKeyboard();
    operation();
    if (inGrid) grid->takeKeyboard();
}

void MainWindow::run(const std::function<void()>& handler) {
    // Handlers only set the flags, and they are acted on here. std::exchange clears each flag, so
    // a request applies once. The clean mark comes after the handler's changes have already
    // reached the keeper through the model's signals.
    keepKeyboard([this, &handler] { guarded(handler); });
    if (std::exchange(keyboardToGridAfterHandler_, false)) grid->takeKeyboard();
    if (std::exchange(cleanAfterHandler_, false)) recovery_->clean();
}

void MainWindow::guarded(const std::function<void()>& entry) {
    // The grid's reshaping runs inside the guard, so anything thrown by the entry is caught there
    // and handed to recover().
    errorGuard_.run([this, &entry] { grid->reshapeQuietly(entry); });
}

void MainWindow::recover(ErrorGuard::Fault fault) {
    // Fault::Other resets the model to the whole table. For every fault the counts are shown again
    // and the undo entries brought up to date.
    grid->reshapeQuietly([this, fault] {
        if (fault == ErrorGuard::Fault::Other) model_->showWholeTable();
        showCounts();
    });
    undoActions_->show();
}

void MainWindow::showCounts() { controlPanel->showCounts(document_.steps(), document_.channels()); }

void MainWindow::undoTriggered() {
    // Undo and redo bypass run(), so neither sets the recovery state clean nor forces the keyboard
    // to the grid; the cell moves to where the change took place.
    keepKeyboard([this] { guarded([this] { selectStepOf(document_.undo()); }); });
}

void MainWindow::redoTriggered() {
    keepKeyboard([this] { guarded([this] { selectStepOf(document_.redo()); }); });
}

void MainWindow::selectStepOf(const HistoryChange& moved) {
    const QModelIndex current = grid->currentIndex();
    // A moved row or column below 1 means none was given, and then the current cell's is kept.
    // Both are kept inside the table: a moved row of 7 with 5 steps selects step 5, and a column
    // of 9 with 8 table columns becomes 7.
    const int row = moved.row >= 1
                        ? std::clamp(moved.row, 1, document_.steps())
                        : std::clamp(StepTableModel::tableRow(current), 1, document_.steps());
    const int col = moved.col >= 1 ? moved.col : std::max(StepTableModel::tableColumn(current), 1);
    grid->selectCellQuietly(model_->index(
        StepTableModel::rowOfStep(row),
        StepTableModel::columnOfTableColumn(std::min(col, document_.table().columnCount() - 1))));
}

// The grid keeps the current step; the clamp covers an operation that has changed the steps
// before the model announced it.
int MainWindow::currentStep() const {
    // std::max(1, …) keeps the upper bound at least 1, since std::clamp needs lo <= hi. With 0
    // steps the result is 1.
    return std::clamp(currentStep_->step(), 1, std::max(1, document_.steps()));
}

void MainWindow::windowActivated() { setWindowTitle(QString::fromUtf8(kAppTitle)); }

void MainWindow::cellSelecting() { document_.refresh(); }

void MainWindow::gridLeft() { document_.refresh(); }

void MainWindow::newTriggered() {
    // Starting a new document forgets the file name and the show files, and the recovery state is
    // set clean once the handler ends.
    document_.startNew();
    fileName_.clear();
    showFiles_ = {};
    cleanAfterHandler_ = true;
    grid->selectCellQuietly(model_->index(0, 0));
}

void MainWindow::loadClicked() {
    // A cancelled dialog gives no name, and nothing happens.
    if (const auto name = dialogs_->openFileName(this)) loadFile(*name);
}

void MainWindow::openFile(const QString& path) {
    // Goes through run() like a menu action. The reference to path stays valid because run() calls
    // the handler before it returns.
    run([this, &path] { loadFile(path); });
}

void MainWindow::loadFile(const QString& name) {
    // If loading throws, the guard catches it before the next lines, so fileName_ and the clean
    // flag keep their earlier values.
    showFiles_.load(document_, name, *dialogs_, this);
    fileName_ = name;
    cleanAfterHandler_ = true;
}

void MainWindow::leaveAsForAButton() {
    // With the focus in the grid, the document is refreshed; in a count field, the visit ends;
    // anywhere else, nothing happens.
    const QWidget* focus = focusWidget();
    if (focus && (focus == grid || grid->isAncestorOf(focus))) {
        document_.refresh();
    } else if (controlPanel->isCountField(focus)) {
        document_.endVisit();
    }
}

void MainWindow::saveClicked() {
    // The current file name is offered as the starting point.
    const auto name = dialogs_->saveFileName(this, fileName_);
    if (!name) return;
    showFiles_.save(document_, *name);
    fileName_ = *name;
    cleanAfterHandler_ = true;
}

void MainWindow::shiftRightClicked() { shiftClicked(ShiftDirection::Right, ShiftKind::Shift); }

void MainWindow::rotateRightClicked() { shiftClicked(ShiftDirection::Right, ShiftKind::Rotate); }

void MainWindow::shiftLeftClicked() { shiftClicked(ShiftDirection::Left, ShiftKind::Shift); }

void MainWindow::rotateLeftClicked() { shiftClicked(ShiftDirection::Left, ShiftKind::Rotate); }

void MainWindow::shiftClicked(ShiftDirection direction, ShiftKind kind) {
    document_.shiftChannels(currentStep(), direction, kind);
}

void MainWindow::copyDownClicked() { copyClicked(CopyDirection::Down); }

void MainWindow::copyUpClicked() { copyClicked(CopyDirection::Up); }

void MainWindow::copyClicked(CopyDirection direction) {
    // With current step 3, Down copies to 4 and Up copies to 2. From step 1 upward the target is
    // 0, which copyCurrentStepTo() keeps off the grid.
    copyCurrentStepTo(currentStep() + (direction == CopyDirection::Down ? 1 : -1));
}

void MainWindow::copyCurrentStepTo(int target) {
    document_.copyStep(currentStep(), target);
    // The grid shows step rows only, so a target outside them (above step 1, below the last step)
    // leaves the selection on the nearest step.
    const int row = std::clamp(target, 1, std::max(1, document_.steps()));
    grid->selectCellQuietly(model_->index(StepTableModel::rowOfStep(row), 0));
}

void MainWindow::insertStepTriggered() { document_.insertStep(currentStep()); }

void MainWindow::deleteStepTriggered() {
    // The selection stays at its row, on the step that moved up into it.
    grid->keepSelectionInPlace([this] { document_.deleteStep(currentStep()); });
}

void MainWindow::colourClicked() {
    // With fewer channels than kMinFillChannels, only the information is shown and no colour
    // dialog opens.
    if (document_.channels() < kMinFillChannels) {
        dialogs_->information(this, QString::fromUtf8(kTooFewChannelsText));
        return;
    }
    const int step = currentStep();
    // The dialog starts from the step's own colour; cancelling gives no colour, and nothing is
    // filled.
    const auto colour = dialogs_->chooseColour(this, startColour(document_.table(), step));
    if (colour) document_.fillColour(step, *colour);
}

void MainWindow::randomSwitchingTriggered() {
    // Opens the panel on its first page.
    generatorPanel->setCurrentIndex(0);
    showGeneratorPanel(generatorPanel);
}

void MainWindow::showGeneratorPanel(QTabWidget* panel) {
    // Only one of the three panels is visible at a time.
    for (QTabWidget* other :
         std::initializer_list<QTabWidget*>{generatorPanel, chasePanel, colourSweepPanel}) {
        if (other != panel) other->hide();
    }
    panel->show();
    panel->raise();
    menuKeyboard_->intoPanel(*panel);
}

void MainWindow::generateClicked() {
    // seedSource_ starts as the clock seed, so each generation draws a new sequence.
    RandomSource random(seedSource_());
    const int channelCount = document_.channels();
    SpinControl* litSpin = generatorPanel->litSpin;
    // The lit count must stay below the channel count. With 8 channels and 8 set, the spin drops
    // to 7 and a notice is shown.
    if (litSpin->position() >= channelCount) {
        litSpin->setPosition(channelCount - 1);
        dialogs_->information(this, QString::fromUtf8(kLitCountFittedText));
    }
    const int lit = fittedLitCount(litSpin->position(), channelCount);
    document_.generateSequence(lit, generatorPanel->changesSpin->position(), random);
    generatorPanel->hide();
    // Makes run() give the grid the keyboard once this handler is done, as the panel that had it
    // is now hidden.
    keyboardToGridAfterHandler_ = true;
}

void MainWindow::generatorCancelled() { closeGeneratorPanel(generatorPanel); }

void MainWindow::closeGeneratorPanel(QWidget* panel) {
    // The panel had the keyboard; hidden, it would pass it to the next field of the window, the
    // step count, where a digit typed next would resize the table.
    panel->hide();
    grid->takeKeyboard();
}

void MainWindow::chaseTriggered() {
    // "Letzter Kanal" starts from the channel count the panel first sees; afterwards it keeps
    // what it holds, as every other setting of the panels does.
    if (!chasePanelOpened_) {
        chasePanel->lastChannel.spin->setPosition(document_.channels());
        chasePanelOpened_ = true;
    }
    showGeneratorPanel(chasePanel);
}

void MainWindow::chaseGenerateClicked() {
    ChasePanel& panel = *chasePanel;
    const bool overFixtures = panel.overFixtures();
    const int first = panel.firstChannel.spin->position();
    const int last = panel.lastChannel.spin->position();
    // A chase over fixtures ignores the first and last channel, so their order is checked only for
    // a chase over channels.
    if (!overFixtures && first > last) {
        dialogs_->information(this, QString::fromUtf8(kFirstAfterLastText));
        return;
    }
    // With first 3 and last 10 the span is 8; a width of 12 is then cut to 8 with a notice.
    const int span = overFixtures ? document_.patch().size() : last - first + 1;
    if (panel.width.spin->position() > span) {
        panel.width.spin->setPosition(span);
        dialogs_->information(this, QString::fromUtf8(kWidthFittedText));
    }
    const int width = panel.width.spin->position();
    const int brightness = panel.brightness.spin->position();
    if (overFixtures) {
        document_.generateFixtureChase({width, brightness, panel.direction()});
    } else {
        document_.generateChase({first, last, width, brightness, panel.direction()});
    }
    panel.hide();
    keyboardToGridAfterHandler_ = true;
}

void MainWindow::colourSweepTriggered() { showGeneratorPanel(colourSweepPanel); }

void MainWindow::colourSweepGenerateClicked() {
    ColourSweepPanel& panel = *colourSweepPanel;
    // A sweep over fixtures is generated without this channel-count check.
    if (!panel.overFixtures() && document_.channels() < kMinFillChannels) {
        dialogs_->information(this, QString::fromUtf8(kTooFewSweepChannelsText));
        return;
    }
    const ColourSweep sweep{panel.steps.spin->position(), panel.offset.spin->position(),
                            panel.brightness.spin->position()};
    if (panel.overFixtures()) {
        document_.generateFixtureSweep(sweep);
    } else {
        document_.generateColourSweep(sweep);
    }
    panel.hide();
    keyboardToGridAfterHandler_ = true;
}

void MainWindow::previewTriggered() {
    // Made on first use together with its DMX panels and dock, and kept; later calls only open the
    // dock.
    if (!previewWindow) {
        previewWindow =
            new PreviewWindow({document_, *currentStep_, [this] { return selectedSteps(); }, model_,
                               grid->selectionModel(), musicState_, playPosition_},
                              this);
        connect(previewWindow, &PreviewWindow::playedStepChanged, this,
                [this](int step) { followPlayedStep(step); });
        addDmxPanels();
        previewDock = new PreviewDock(*previewWindow, *this, *previewAction);
        // Hidden, the preview would hand the keyboard on to the step count field.
        connect(previewDock, &PreviewDock::closedWithKeyboard, this, [this] {
            activateWindow();
            grid->takeKeyboard();
        });
    }
    previewDock->open();
}

StepSpan MainWindow::selectedSteps() const {
    const QItemSelectionRange block = grid->selectedBlock();
    // Without a valid block, the current step alone is the span.
    if (!block.isValid()) return {currentStep(), currentStep()};
    return {StepTableModel::stepOfRow(block.top()), StepTableModel::stepOfRow(block.bottom())};
}

// The grid keeps the played step in view while the user watches; once the user is at a cell of
// the grid (clicked into it, moved to it, typing), the cell stays where it is.
void MainWindow::followPlayedStep(int step) {
    // A step below 1 means nothing is being played: row -1 clears the mark and scrolls nothing.
    const int row = step >= 1 ? StepTableModel::rowOfStep(step) : -1;
    grid->markPlayedRow(row);
    if (row >= 0 && !grid->isWorkedIn()) grid->keepRowInView(row);
}

void MainWindow::addDmxPanels() {
    // The output panel comes first, so the input panel can line up with it and follow its
    // universe.
    if (frameSinkFactory_) dmxOutputPanel_ = addDmxOutput(*previewWindow, frameSinkFactory_());
    if (!frameSourceFactory_) return;
    auto* input = new DmxInputPanel(
        [this](const DmxFrame& frame, FrameUse use) {
            // Every received frame goes through run(), like a user action, and is therefore
            // guarded and undoable.
            run([this, &frame, use] { takeDmxFrame(frame, use); });
        },
        frameSourceFactory_());
    previewWindow->addPanel(input);
    if (dmxOutputPanel_) {
        // The two universe fields line up.
        QCheckBox* checks[] = {dmxOutputPanel_->dmxOutputCheck, input->dmxInputCheck};
        const int checkWidth =
            std::max(checks[0]->sizeHint().width(), checks[1]->sizeHint().width());
        for (QCheckBox* check : checks) check->setMinimumWidth(checkWidth);
        // The input takes the output's universe now and on every later change.
        input->setOutputUniverse(dmxOutputPanel_->universeField->value());
        connect(dmxOutputPanel_->universeField, &QSpinBox::valueChanged, input,
                &DmxInputPanel::setOutputUniverse);
    }
}

void MainWindow::takeDmxFrame(const DmxFrame& frame, FrameUse use) {
    const int step = currentStep();
    if (use == FrameUse::IntoStep) {
        document_.takeFrame(step, frame);
        return;
    }
    document_.takeFrameAsNewStep(step, frame);
    // The new step becomes the current one, as a copy does.
    const int row = std::min(step + 1, document_.steps());
    grid->selectCellQuietly(
        model_->index(StepTableModel::rowOfStep(row), std::max(grid->currentIndex().column(), 0)));
}

int MainWindow::showUniverse() const {
    // Without an output panel, the export uses kInitialUniverse.
    return dmxOutputPanel_ ? dmxOutputPanel_->universeField->value() : kInitialUniverse;
}

void MainWindow::exportShowTriggered() {
    const auto name = dialogs_->exportFileName(this);
    if (!name) return;
    try {
        exportOlaShow(document_.table(), document_.steps(), document_.channels(), showUniverse(),
                      nativePath(*name));
    } catch (const ShowTooLarge&) {
        dialogs_->information(this, QString::fromUtf8(kShowTooLargeText));
    }
}
