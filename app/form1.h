#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "step_counts.h"
#include "step_table.h"

class Dialogs;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class StepTableModel;
class TGeneratorPanel;
class TPreviewWindow;
class TStepGrid;
class TUpDown;

// The main window: the count fields, the editing buttons, the grid that shows the step table,
// and the handlers that run every operation on it.
class TForm1 : public QMainWindow, private StepCounts {
    Q_OBJECT
public:
    explicit TForm1(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    [[nodiscard]] TStepTable& table() noexcept { return table_; }
    [[nodiscard]] StepCounts& counts() noexcept { return *this; }
    [[nodiscard]] StepTableModel& model() noexcept { return *model_; }
    // The top row of the grid's selected range, as a table row.
    [[nodiscard]] int currentStep() const;
    // Where the random generator takes its seed from.
    void setSeedSource(std::function<std::uint32_t()> source) { seedSource_ = std::move(source); }

    QWidget* Panel1;
    QLineEdit* LabeledEdit1;
    QLabel* LabeledEdit1Label;
    TUpDown* UpDown1;
    QLineEdit* LabeledEdit2;
    QLabel* LabeledEdit2Label;
    TUpDown* UpDown2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Button1;
    QPushButton* Button2;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton7;
    TStepGrid* StringGrid1;
    QMenu* Verlufe1;
    QAction* zuflligeinschalten1;
    QMenu* popup_liste;
    QAction* Zeileeinfgen;
    QAction* Zeilelschen2;
    TGeneratorPanel* PageControl1;
    QMenu* Ansicht1;
    QAction* Vorschau1;
    // Made when first asked for.
    TPreviewWindow* PreviewWindow = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    // StepCounts: the positions of the two spin controls.
    int steps() const override;
    void setSteps(int steps) override;
    int channels() const override;
    void setChannels(int channels) override;

    void buildPanel();
    void buildGrid();
    void buildMenus();
    QToolButton* speedButton(int left, int top, const QIcon& picture, const char* hint);
    // Runs one handler: a file error or any other failure ends it in the error box; the grid
    // shows whatever the handler changed either way.
    void run(const std::function<void()>& handler);
    // Connects a signal to a handler that runs through run().
    template <typename Sender, typename Signal>
    void handle(Sender* sender, Signal signal, void (TForm1::*handler)());
    void showTable();

    void FormActivate();
    void LabeledEdit1Change();
    void LabeledEdit2Change();
    void StringGrid1SelectCell();
    void StringGrid1Exit();
    void Button1Click();
    void Button2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton3Click();
    void SpeedButton6Click();
    void ZeileeinfgenClick();
    void Zeilelschen1Click();
    void SpeedButton7Click();
    void zuflligeinschalten1Click();
    void Button3Click();
    void Button4Click();
    void Vorschau1Click();
    void copyStep(int target);

    TStepTable table_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    StepTableModel* model_ = nullptr;
    std::function<std::uint32_t()> seedSource_;
};
