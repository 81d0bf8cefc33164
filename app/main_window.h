#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/error_guard.h"
#include "app/show_files.h"
#include "dmx/dmx_frame.h"
#include "table/playback.h"
#include "table/step_document.h"

class ChasePanel;
class CurrentStep;
class MusicState;
class PlayPosition;
class ColourSweepPanel;
class BlockEditing;
class ControlPanel;
enum class CopyDirection;
class Dialogs;
class DmxOutputPanel;
class FrameSink;
class FrameSource;
class QAction;
class QKeySequence;
class QMenu;
class StepTableModel;
enum class FrameUse;
class GeneratorPanel;
class MenuKeyboard;
class StepGrid;
class PreviewDock;
class PreviewWindow;
class RecoveryBar;
class RecoveryKeeper;
class UndoActions;

// The main window. It owns the document, and every change of it takes one road: a user event
// reaches a handler here through the error guard, the handler runs one operation of the document
// on the current step, and the document announces the change to the model, which tells the grid;
// after the model the count fields show the counts without running their handlers again.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] StepDocument& document() noexcept { return document_; }
    [[nodiscard]] const StepTable& table() const noexcept { return document_.table(); }
    [[nodiscard]] StepTableModel& model() noexcept { return *model_; }
    // The top row of the grid's selected range, as a table row.
    [[nodiscard]] int currentStep() const;
    // Where the random generator takes its seed from.
    void setSeedSource(std::function<std::uint32_t()> source) { seedSource_ = std::move(source); }
    // Loads an animation file as "laden" does with the name its dialog returns.
    void openFile(const QString& path);
    // Where the preview's DMX output sends its frames; the preview has an output panel only
    // when there is one. Built with olad, frames go to the olad on this machine. A preview
    // already made keeps its output.
    using FrameSinkFactory = std::function<std::unique_ptr<FrameSink>()>;
    void setFrameSinkFactory(FrameSinkFactory factory) { frameSinkFactory_ = std::move(factory); }
    // Where the preview's DMX input listens; the preview has an input panel only when there is
    // one. Built with olad, it listens to the olad on this machine.
    using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;
    void setFrameSourceFactory(FrameSourceFactory factory) {
        frameSourceFactory_ = std::move(factory);
    }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Handler = void (MainWindow::*)();

    void buildGrid();
    void buildMenus();
    void buildSequencesMenu();
    void buildFileMenu();
    void startRecovery();
    // Names the session that can be taken back, or greys the entry out when there is none.
    void showOfferedSession();
    void buildEditMenu();
    void buildBlockEditing();
    void buildStepMenu();
    // The menu shows the first key.
    void stepAction(const char* text, const char* objectName, const QList<QKeySequence>& keys,
                    Handler handler);
    void buildViewMenu();
    void buildGridMenu();
    // Runs one handler of a user event through guarded(), keeping the keyboard in the grid.
    void run(const std::function<void()>& handler);
    // An entry into the document through the error guard, during which the grid takes the changes
    // of its shape quietly.
    void guarded(const std::function<void()>& entry);
    void recover(ErrorGuard::Fault fault);
    // Connects a signal to a handler that runs through run().
    template <typename Sender, typename Signal>
    void handle(Sender* sender, Signal signal, Handler handler);
    void showCounts();
    // Whether the keyboard is in the grid, or was there until a button of the panel took it.
    [[nodiscard]] bool keyboardInGrid() const;
    // Runs an operation; when the grid had the keyboard before, it has it after, with the editor
    // open on the current cell.
    void keepKeyboard(const std::function<void()>& operation);
    // Puts the current cell on the step an undo or a redo touched.
    void selectStepOf(const HistoryChange& moved);
    void connectPanel();

    void windowActivated();
    void cellSelecting();
    void gridLeft();
    void newTriggered();
    void loadClicked();
    void loadFile(const QString& name);
    void saveClicked();
    // What leaving the grid or a count field for "laden" or "speichern" does, for their menu
    // entries, which leave the keyboard where it is.
    void leaveAsForAButton();
    void shiftRightClicked();
    void rotateRightClicked();
    void shiftLeftClicked();
    void rotateLeftClicked();
    void copyDownClicked();
    void copyUpClicked();
    void shiftClicked(ShiftDirection direction, ShiftKind kind);
    void copyClicked(CopyDirection direction);
    void insertStepTriggered();
    void deleteStepTriggered();
    void colourClicked();
    void randomSwitchingTriggered();
    void generateClicked();
    void generatorCancelled();
    void closeGeneratorPanel(QWidget* panel);
    void chaseTriggered();
    void chaseGenerateClicked();
    void colourSweepTriggered();
    void colourSweepGenerateClicked();
    void buildPatternPanels(QWidget* client);
    // Shows one generator panel over the grid; the others, which lie at the same place, go.
    void showGeneratorPanel(QTabWidget* panel);
    void previewTriggered();
    // The steps of the grid's selected block, first to last.
    [[nodiscard]] StepSpan selectedSteps() const;
    void followPlayedStep(int step);
    void addDmxPanels();
    void takeDmxFrame(const DmxFrame& frame, FrameUse use);
    void exportShowTriggered();
    // The universe of the preview's DMX output, which an exported show plays on.
    [[nodiscard]] int showUniverse() const;
    void undoTriggered();
    void redoTriggered();
    void copyCurrentStepTo(int target);
    void restoreSessionTriggered();

    QMetaObject::Connection countFieldLeft_;
    bool buttonTookKeyboardFromGrid_ = false;
    StepDocument document_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    StepTableModel* model_ = nullptr;
    // The step the operations act on; the grid sets it, the preview moves it.
    CurrentStep* currentStep_ = nullptr;
    MusicState* musicState_ = nullptr;
    PlayPosition* playPosition_ = nullptr;
    std::function<std::uint32_t()> seedSource_;
    FrameSinkFactory frameSinkFactory_;
    bool chasePanelOpened_ = false;
    // Goes before the document it reads.
    std::unique_ptr<RecoveryKeeper> recovery_;
    // The handler running has brought the document to a file's state (load, save).
    bool cleanAfterHandler_ = false;
    // The handler closed a generator panel that had the keyboard: the grid takes it.
    bool keyboardToGridAfterHandler_ = false;
    // The file last loaded or saved, which "speichern" proposes.
    QString fileName_;
    ShowFiles showFiles_;
    FrameSourceFactory frameSourceFactory_;
    DmxOutputPanel* dmxOutputPanel_ = nullptr;
    ErrorGuard errorGuard_;
    std::unique_ptr<UndoActions> undoActions_;
    MenuKeyboard* menuKeyboard_ = nullptr;

    // Automation and the tests reach the controls by their object names.
    ControlPanel* controlPanel;
    StepGrid* grid;
    QMenu* sequencesMenu;
    QAction* randomSwitchingAction;
    QAction* chaseAction;
    QAction* colourSweepAction;
    QMenu* fileMenu;
    QAction* newAction;
    QAction* loadAction;
    QAction* saveAction;
    QAction* restoreSessionAction;
    RecoveryBar* recoveryBar;
    QMenu* editMenu;
    QAction* undoAction;
    QAction* redoAction;
    BlockEditing* blockEditing;
    QMenu* stepMenu;
    QMenu* gridMenu;
    QAction* insertStepAction;
    QAction* deleteStepAction;
    GeneratorPanel* generatorPanel;
    ChasePanel* chasePanel;
    ColourSweepPanel* colourSweepPanel;
    QMenu* viewMenu;
    QAction* previewAction;
    QAction* exportShowAction;
    // Made when first asked for; the dock holds the preview.
    PreviewWindow* previewWindow = nullptr;
    PreviewDock* previewDock = nullptr;
};
