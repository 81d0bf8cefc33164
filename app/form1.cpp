/*
 * Builds the main window in code: a fixed-height panel with the count fields, the load and save
 * buttons and the row tools; below it, the step grid over a table model; the menus; and a
 * random-generator panel. A handler wired through handle runs inside run. run ends a SilentAbort
 * quietly and turns any std::exception into the error box, then brings the grid back in line with
 * the table. The count spin boxes write their values into the edits, and the edits' change
 * handlers resize the table, so the table's shape follows those controls. The preview window is
 * built on first use and reads the table and the counts through callbacks.
 */
#include "form1.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "animation_file.h"
#include "app_texts.h"
#include "button_pictures.h"
#include "channel_shift.h"
#include "colour_fill.h"
#include "dialogs.h"
#include "file_error.h"
#include "generator_panel.h"
#include "placed_label.h"
#include "preview_window.h"
#include "random_source.h"
#include "step_grid.h"
#include "step_rows.h"
#include "step_table_model.h"
#include "switching_sequence.h"
#include "up_down.h"

namespace {

// The starting window size in pixels; the constructor then centres the window on the primary
// screen.
constexpr int kFormWidth = 783;
constexpr int kFormHeight = 540;
// The panel keeps this height, and the grid takes the rest of the window's height through its
// stretch factor.
constexpr int kPanelHeight = 121;
constexpr int kSpeedButtonSize = 25;

// Ends a handler at once without showing anything.
struct SilentAbort {};

// Places the caption 16 pixels above the edit, so an edit at top 32 gets its caption at top 16,
// and makes the edit the caption's buddy.
QLineEdit* labeledEdit(QWidget* parent, const char* caption, QRect geometry,
                       QLabel*& captionLabel) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    captionLabel =
        placedLabel(parent, caption, {geometry.left(), geometry.top() - 16, geometry.width(), 13});
    captionLabel->setBuddy(edit);
    return edit;
}

// QFile::encodeName converts the name to the local 8-bit encoding of file names, as a std::string
// for the file functions.
std::string nativePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

// Connects a signal to a member handler through run, so each handler wired here gets the error
// handling and the final redraw. Button4 and the menu actions are connected directly and get
// neither.
template <typename Sender, typename Signal>
void TForm1::handle(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

// Without a Dialogs object the window makes and owns QtDialogs; a given one is used as it is.
// seedSource_ starts as the clock seed, and each generation draws a new seed from it.
TForm1::TForm1(Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ownDialogs_(dialogs ? nullptr : std::make_unique<QtDialogs>()),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      seedSource_(&TRandomSource::clockSeed) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kFormCaption));
    // Set on the window, so every child widget inherits the font.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);
    // The panel's children are placed by absolute geometry, not by a layout.
    Panel1 = new QWidget(client);
    Panel1->setFixedHeight(kPanelHeight);
    layout->addWidget(Panel1);
    buildPanel();
    // The order matters: the grid is parented on centralWidget(), which is set just above.
    // popup_liste is only created in buildMenus, but the grid's context-menu lambda reads it only
    // when a menu is requested.
    buildGrid();
    layout->addWidget(StringGrid1, 1);
    buildMenus();
    // A child of the client widget but outside its layout; the menu entry and the panel's buttons
    // show and hide it.
    PageControl1 = new TGeneratorPanel(client);
    handle(PageControl1->Button3, &QPushButton::clicked, &TForm1::Button3Click);
    // Connected without run, so closing the panel neither redraws the grid nor reports an error.
    connect(PageControl1->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    resize(kFormWidth, kFormHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's free area; without a screen, the window stays
        // where Qt puts it.
        move(screen->availableGeometry().center() - rect().center());
    }

    // The spin controls coming up write their positions into the fields, which sizes and
    // refreshes the table before anybody sees it.
    UpDown1->writePosition();
    UpDown2->writePosition();
    StringGrid1->selectCellQuietly(model_->index(0, 0));
    StringGrid1->setFocus();
}

TForm1::~TForm1() {
    // The preview goes first because it holds the table, the model and the grid's selection model.
    delete PreviewWindow;
    // The grid and its model read the table, which goes before the base class deletes children.
    delete centralWidget();
    delete model_;
}

void TForm1::buildPanel() {
    LabeledEdit1 =
        labeledEdit(Panel1, "Anzahl der Schritte", {104, 32, 121, 21}, LabeledEdit1Label);
    // The spin box writes its position into LabeledEdit1, whose textChanged handler sets the
    // table's row count.
    UpDown1 = new TUpDown(LabeledEdit1, kMinSteps, kMaxSteps, kInitialSteps, Panel1);
    UpDown1->setGeometry(225, 32, 15, 21);
    LabeledEdit2 = labeledEdit(Panel1, "Anzahl der Kanäle", {256, 32, 121, 21}, LabeledEdit2Label);
    UpDown2 = new TUpDown(LabeledEdit2, kMinChannels, kMaxChannels, kInitialChannels, Panel1);
    UpDown2->setGeometry(377, 32, 15, 21);
    // Editing either count field resizes the table at once through its change handler.
    handle(LabeledEdit1, &QLineEdit::textChanged, &TForm1::LabeledEdit1Change);
    handle(LabeledEdit2, &QLineEdit::textChanged, &TForm1::LabeledEdit2Change);

    Label1 = placedLabel(
        Panel1, "Zeiten: Einstellbar in 10tel Sekunden. Maximalwert: 65535 (ca. 1 Std. 50min)",
        {24, 72, 359, 13});
    Label2 = placedLabel(
        Panel1, "Dimmwerte: Einstellbar im Bereich von 0-255. Wobei 255 der hellste Wert ist.",
        {24, 88, 360, 13});
    Label3 = placedLabel(Panel1, "Zeile verschieben", {464, 16, 84, 13});
    Label4 = placedLabel(Panel1, "Zeile kopieren", {568, 16, 67, 13});
    Label5 = placedLabel(Panel1, "RGB-Farbe einstellen", {656, 16, 100, 13});

    Button1 = new QPushButton(QStringLiteral("laden"), Panel1);
    Button1->setGeometry(8, 8, 75, 25);
    Button2 = new QPushButton(QStringLiteral("speichern"), Panel1);
    Button2->setGeometry(8, 40, 75, 25);
    // StrongFocus lets the two buttons take the focus both by click and by Tab.
    for (QPushButton* button : {Button1, Button2}) button->setFocusPolicy(Qt::StrongFocus);
    handle(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    handle(Button2, &QPushButton::clicked, &TForm1::Button2Click);

    namespace pictures = button_pictures;
    SpeedButton1 = speedButton(464, 32, pictures::shiftRight(), "1 Feld nach rechts verschieben");
    SpeedButton2 = speedButton(496, 32, pictures::rotateRight(), "1 Feld nach rechts rotieren");
    SpeedButton4 = speedButton(464, 64, pictures::shiftLeft(), "1 Feld nach links verschieben");
    SpeedButton5 = speedButton(496, 64, pictures::rotateLeft(), " Feld nach links rotieren");
    SpeedButton3 = speedButton(568, 32, pictures::copyDown(),
                               "aktuelle Zeile in die darunter liegende Zeile kopieren");
    SpeedButton6 = speedButton(568, 64, pictures::copyUp(),
                               "aktuelle Zeile in die darüber liegende Zeile kopieren");
    // The colour button gets no tooltip; speedButton skips a null hint.
    SpeedButton7 = speedButton(656, 32, pictures::colourSquares(), nullptr);
    handle(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    handle(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
    handle(SpeedButton4, &QToolButton::clicked, &TForm1::SpeedButton4Click);
    handle(SpeedButton5, &QToolButton::clicked, &TForm1::SpeedButton5Click);
    handle(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
    handle(SpeedButton6, &QToolButton::clicked, &TForm1::SpeedButton6Click);
    handle(SpeedButton7, &QToolButton::clicked, &TForm1::SpeedButton7Click);
}

QToolButton* TForm1::speedButton(int left, int top, const QIcon& picture, const char* hint) {
    auto* button = new QToolButton(Panel1);
    button->setGeometry(left, top, kSpeedButtonSize, kSpeedButtonSize);
    button->setIcon(picture);
    button->setIconSize(QSize(button_pictures::kSize, button_pictures::kSize));
    button->setAutoRaise(true);
    // NoFocus lets the grid keep the keyboard focus when a tool button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    if (hint) button->setToolTip(QString::fromUtf8(hint));
    return button;
}

void TForm1::buildGrid() {
    StringGrid1 = new TStepGrid(centralWidget());
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // The model reads table_, and after each handler run has showTable sync it with the table.
    model_ = new StepTableModel(table_, this);
    StringGrid1->setModel(model_);
    // CustomContextMenu makes the grid emit customContextMenuRequested with a viewport position,
    // which is mapped to the screen below.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    handle(StringGrid1, &TStepGrid::selectingCell, &TForm1::StringGrid1SelectCell);
    handle(StringGrid1, &TStepGrid::exited, &TForm1::StringGrid1Exit);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popup_liste->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
}

void TForm1::buildMenus() {
    Verlufe1 = menuBar()->addMenu(QString::fromUtf8("Verläufe"));
    zuflligeinschalten1 = Verlufe1->addAction(QString::fromUtf8("zufällig einschalten"));
    connect(zuflligeinschalten1, &QAction::triggered, this, [this] { zuflligeinschalten1Click(); });

    Ansicht1 = menuBar()->addMenu(QStringLiteral("Ansicht"));
    Ansicht1->setObjectName(QStringLiteral("Ansicht1"));
    Vorschau1 = Ansicht1->addAction(QStringLiteral("Vorschau"));
    Vorschau1->setObjectName(QStringLiteral("Vorschau1"));
    connect(Vorschau1, &QAction::triggered, this, [this] { Vorschau1Click(); });

    popup_liste = new QMenu(this);
    Zeileeinfgen = popup_liste->addAction(QString::fromUtf8("Zeile einfügen"));
    Zeilelschen2 = popup_liste->addAction(QString::fromUtf8("Zeile löschen"));
    handle(Zeileeinfgen, &QAction::triggered, &TForm1::ZeileeinfgenClick);
    handle(Zeilelschen2, &QAction::triggered, &TForm1::Zeilelschen1Click);
}

bool TForm1::event(QEvent* event) {
    // Each activation sets the title to the application title, replacing the form caption set in
    // the constructor.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QMainWindow::event(event);
}

// Every handler ends with the grid showing the table as the handler left it.
void TForm1::run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        // The table is shown before the box, so the grid matches the table while the modal box is
        // up; it is shown again after the box closes.
        showTable();
        dialogs_->error(this, QString::fromUtf8(error.what()));
    }
    // Also runs after a SilentAbort and after an error box.
    showTable();
}

void TForm1::showTable() {
    StringGrid1->reshapeQuietly([this] { model_->sync(); });
}

// The grid's rows are steps counted from 0, so adding 1 gives the step number. With 11 table rows
// (10 steps and the header row), the result is held within 1 to 10, and a row of -1 gives 0, which
// is raised to 1.
int TForm1::currentStep() const {
    // Without a current cell the operations would act on the header row.
    return std::clamp(StringGrid1->topSelectedRow() + 1, 1, std::max(1, table_.RowCount() - 1));
}

// The step count is the spin box's position, not the table's row count, which is one larger
// because of the header row.
int TForm1::steps() const { return UpDown1->position(); }

void TForm1::setSteps(int steps) { UpDown1->setPosition(steps); }

// The channel count is likewise the spin box's position, kExtraCols less than the table's column
// count.
int TForm1::channels() const { return UpDown2->position(); }

void TForm1::setChannels(int channels) { UpDown2->setPosition(channels); }

void TForm1::FormActivate() { setWindowTitle(QString::fromUtf8(kAppTitle)); }

void TForm1::LabeledEdit1Change() {
    // One row more than there are steps, for the header row: 16 steps give 17 rows.
    table_.setRowCount(UpDown1->position() + 1);
    table_.doupdate();
}

void TForm1::LabeledEdit2Change() {
    // kExtraCols columns are added to the channel count, so the table's columns are the channels
    // plus the extra columns.
    table_.setColCount(UpDown2->position() + kExtraCols);
    table_.doupdate();
}

void TForm1::StringGrid1SelectCell() { table_.doupdate(); }

void TForm1::StringGrid1Exit() { table_.doupdate(); }

// A cancel leaves the table untouched; the chosen name is converted to the local file-name
// encoding before loading.
void TForm1::Button1Click() {
    const auto name = dialogs_->openFileName(this);
    if (!name) return;
    doload(table_, counts(), nativePath(*name));
}

void TForm1::Button2Click() {
    const auto name = dialogs_->saveFileName(this);
    if (!name) return;
    dosave(table_, nativePath(*name));
}

// rotate's third argument picks right (true) or left, and the fourth picks rotating (true) over
// shifting, matching the button tooltips.
void TForm1::SpeedButton1Click() { rotate(table_, currentStep(), true, false); }

void TForm1::SpeedButton2Click() { rotate(table_, currentStep(), true, true); }

void TForm1::SpeedButton4Click() { rotate(table_, currentStep(), false, false); }

void TForm1::SpeedButton5Click() { rotate(table_, currentStep(), false, true); }

// Copies the current step to the one below; SpeedButton6 copies it to the one above.
void TForm1::SpeedButton3Click() { copyStep(currentStep() + 1); }

void TForm1::SpeedButton6Click() { copyStep(currentStep() - 1); }

void TForm1::copyStep(int target) {
    // docopy returns a table row; the grid's row is one less because the grid hides the header
    // row, so table row 5 is grid row 4.
    int row = docopy(table_, currentStep(), target);
    // The grid shows step rows only, so a target outside them (above step 1, below the last step)
    // leaves the selection on the nearest step.
    row = std::clamp(row, 1, std::max(1, table_.RowCount() - 1));
    // The grid is synced before the selection, so the target row exists in the model.
    showTable();
    StringGrid1->selectCellQuietly(model_->index(row - 1, 0));
}

void TForm1::ZeileeinfgenClick() { doinsert(table_, counts(), currentStep()); }

void TForm1::Zeilelschen1Click() { dodelete(table_, counts(), currentStep()); }

void TForm1::SpeedButton7Click() {
    const int channelCount = channels();
    // With fewer channels than kMinFillChannels the handler stops here; SilentAbort ends it after
    // the note, without an error box.
    if (channelCount < kMinFillChannels) {
        dialogs_->information(
            this, QString::fromUtf8(
                      "Um eine Farbe einzustellen müssen mindestens 3 Kanäle angesteuert werden."));
        throw SilentAbort{};
    }
    const int step = currentStep();
    // The picker starts from the current step's colour; a cancel leaves the table as it was.
    const auto colour = dialogs_->chooseColour(this, startColour(table_, step));
    if (!colour) return;
    fillColour(table_, step, channelCount, *colour);
}

void TForm1::zuflligeinschalten1Click() {
    // Opens the panel on its first page.
    PageControl1->setCurrentIndex(0);
    PageControl1->show();
    PageControl1->raise();
}

void TForm1::Button3Click() {
    // Each click draws a new seed from seedSource_.
    TRandomSource random(seedSource_());
    const int channelCount = channels();
    // The lit count must stay below the channel count: with 8 channels, a count of 8 or more is
    // set to 7, and the user is told.
    if (PageControl1->Ud_anz_k->position() >= channelCount) {
        PageControl1->Ud_anz_k->setPosition(channelCount - 1);
        dialogs_->information(this,
                              QString::fromUtf8("Achtung: Anzahl der Kanäle wurde angepasst"));
    }
    const int lit = fittedLitCount(PageControl1->Ud_anz_k->position(), channelCount);
    dogenerate(table_, counts(), lit, PageControl1->ud_wechsel->position(), random);
    // Hidden only after the generation returns; an exception leaves the panel open.
    PageControl1->hide();
}

void TForm1::Button4Click() { PageControl1->hide(); }

void TForm1::Vorschau1Click() {
    // The preview is built once and kept; later clicks only bring it forward.
    if (!PreviewWindow) {
        // Steps, channels and the current step are read through callbacks, so the preview sees the
        // counts as they are now, not as they were when it was built.
        PreviewWindow = new TPreviewWindow(
            {table_, [this] { return steps(); }, [this] { return channels(); },
             [this] { return currentStep(); }, model_, StringGrid1->selectionModel()},
            this);
        // Placed beside the main window only when first built, so a moved preview keeps its place.
        PreviewWindow->placeBeside(this);
    }
    PreviewWindow->show();
    PreviewWindow->raise();
    PreviewWindow->activateWindow();
}
