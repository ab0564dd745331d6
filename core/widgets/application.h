#pragma once

// The program's application object. Every event handler runs through notify(): an error that
// the handler did not trap is shown like ShowError (title "Error", the error's text) and
// abandons that handler; the program goes on.

#include <QApplication>

namespace tv {

class Interaction;

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    void setInteraction(Interaction* ui) { ui_ = ui; }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    Interaction* ui_ = nullptr;
};

}  // namespace tv
