/*
 * A bar that the grid's layout places above the grid and that offers to restore an ended session's
 * unsaved work. The constructor asks the keeper once for the offered session, fills the label from
 * it and shows itself only when there is one. The restore button triggers the QAction, and that
 * action's triggered signal hides the bar, so the button and the menu entry end it the same way.
 * The discard button removes the session's files through the keeper and hides the bar.
 */
#include "app/recovery_bar.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/recovery_keeper.h"

namespace {

// Horizontal margin in pixels; the vertical margins are half of it.
constexpr int kMargin = 6;

QString offerText(const EndedSession& session) {
    // writtenAt is read as seconds since the epoch and shown in local time as day.month.year,
    // hours:minutes.
    const QString when = QDateTime::fromSecsSinceEpoch(session.writtenAt)
                             .toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
    // fromUtf8 because the text holds non-ASCII characters.
    return QString::fromUtf8(
               "Ungesicherte Änderungen vom %1 (%2 × %3) können wiederhergestellt "
               "werden.")
        .arg(when)
        .arg(session.steps)
        .arg(session.channels);
}

QPushButton* barButton(QWidget* parent, const char* text, const char* objectName) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(objectName));
    // The buttons never take focus and never act as default, so Enter and the other keys stay with
    // the grid.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

RecoveryBar::RecoveryBar(RecoveryKeeper& keeper, QAction& restore, QWidget& grid)
    : QFrame(grid.parentWidget()), keeper_(keeper) {
    setObjectName(QStringLiteral("RecoveryBar"));
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    offerLabel = new QLabel(this);
    offerLabel->setObjectName(QStringLiteral("RecoveryOfferLabel"));
    offerLabel->setForegroundRole(QPalette::ToolTipText);
    restoreButton = barButton(this, "Wiederherstellen", "RecoveryRestoreButton");
    discardButton = barButton(this, "Verwerfen", "RecoveryDiscardButton");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin / 2);
    row->addWidget(offerLabel, 1);
    row->addWidget(restoreButton);
    row->addWidget(discardButton);

    // Only a box layout gets the bar, inserted at the grid's index and so just before it; with any
    // other layout the bar is only parented.
    if (auto* layout = qobject_cast<QBoxLayout*>(grid.parentWidget()->layout()))
        layout->insertWidget(layout->indexOf(&grid), this);
    connect(restoreButton, &QPushButton::clicked, &restore, &QAction::trigger);
    connect(discardButton, &QPushButton::clicked, this, [this] { discardClicked(); });
    // Hides on the action itself, so a restore from the menu also removes the bar.
    connect(&restore, &QAction::triggered, this, &QWidget::hide);

    const auto session = keeper_.offered();
    // The offer is read once; the label is not updated later.
    if (session) offerLabel->setText(offerText(*session));
    setVisible(session.has_value());
}

void RecoveryBar::discardClicked() {
    // The offer is looked up again at click time; if none is left, the bar only hides.
    if (const auto session = keeper_.offered()) keeper_.discard(*session);
    hide();
}
