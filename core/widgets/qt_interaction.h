/*
 * Declares the concrete Interaction that the program's code calls for messages, text and secret
 * input, file names, printer choice, the busy state and ending the program. busy_ and endReason_
 * are its only state. endReason() returns a copy of endReason_, which stays std::nullopt until a
 * member assigns it.
 */
#pragma once

// The operator interaction with real Qt dialogs.

#include <QString>

#include "interaction.h"

namespace tv {

class QtInteraction final : public Interaction {
  public:
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> secretInput(const QString& prompt, const QString& title) override;
    QString openFileName(const QString& title, const QString& filter,
                         const QString& startPath) override;
    QString saveFileName(const QString& title, const QString& filter,
                         const QString& startPath) override;
    PrintChoice choosePrinter(const QString& title) override;
    void setBusy(bool busy) override;
    void endProgram(const QString& reason) override;

    std::optional<QString> endReason() const { return endReason_; }

  private:
    bool busy_ = false;
    std::optional<QString> endReason_;
};

}  // namespace tv
