#pragma once

#include <QString>
#include <stdexcept>

namespace tv {

// A failure of an import that names what went wrong (file, line, field, or a file that cannot be
// read); shown to the operator as it stands. One class for every import, so that a handler of
// one import's errors catches the other's as well.
class ImportError : public std::runtime_error {
  public:
    explicit ImportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

  private:
    QString message_;
};

}  // namespace tv
