#pragma once

#include <QComboBox>

#include <functional>

// The drop-down list of sender addresses: opening it first asks for the list afresh (the refresh fills the
// box itself), then shows it.
//
// Threads: user-interface thread only.
class TSenderAddressCombo : public QComboBox
{
public:
    explicit TSenderAddressCombo(QWidget *Parent = nullptr);

    // Called each time before the list opens.
    void SetRefresh(std::function<void()> Refresh) { FRefresh = std::move(Refresh); }

    void showPopup() override;

private:
    std::function<void()> FRefresh;
};
