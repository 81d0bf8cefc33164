#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class MainWindow;

// What the program was asked for on its command line: the window, with or without a file to
// load, or one of the answers it gives without a window.
enum class StartAction { OpenWindow, ShowHelp, ShowVersion, RefuseArguments };

class CommandLine {
public:
    // The arguments as the program got them, its own name first.
    explicit CommandLine(const QStringList& arguments);

    [[nodiscard]] StartAction action() const noexcept { return action_; }
    [[nodiscard]] const std::optional<QString>& file() const noexcept { return file_; }
    // The help, the version or what was wrong with the arguments; empty for the window.
    [[nodiscard]] const QString& text() const noexcept { return text_; }

    // Prints the help, the version or the refusal and gives the exit code; nothing when the
    // window is to open.
    [[nodiscard]] std::optional<int> answer() const;
    // Answers --help, --version and wrong arguments before the application connects to a
    // display: the raw arguments without the options Qt takes for itself. Only the window waits
    // for QApplication.
    [[nodiscard]] static std::optional<int> answerBeforeApplication(int argc, char* argv[]);
    // Loads the file as "laden" does once the event loop runs, so that an error box shows over
    // the window that was shown before.
    void openFileIn(MainWindow& form) const;

private:
    StartAction action_ = StartAction::OpenWindow;
    std::optional<QString> file_;
    QString text_;
};
