#pragma once

// The XML reader for documents from outside the program (exchange files, workbook parts): a
// document is read with nothing but what it holds itself. An entity declared as external (its
// text would come from another file or a network address; a parameter entity too) and a
// reference to an entity the document does not declare are errors of the document at the line
// they stand on, where QXmlStreamReader alone would leave their text out without a word.
// Entities the document declares with their text are expanded, within QXmlStreamReader's
// expansion limit (beyond it the document is refused as well); an entity whose text holds
// markup is refused where it is declared.
//
// An element of more than kMaxAttributes attributes is an error of the document at its line:
// the attributes are counted as the bytes come in, before QXmlStreamReader's own check for a
// repeated attribute, whose time grows with the square of their number, sees them.
//
// Step through the document with readNext() and readNextStartElement() of this class: they
// check the document type declaration, which comes before the first element; from the first
// element on, the rest of QXmlStreamReader (readElementText, ...) may be used too. An error
// shows as QXmlStreamReader's (hasError, errorString), at lineNumber() of this class.

#include <QByteArray>
#include <QXmlStreamReader>
#include <memory>

class QIODevice;

namespace tv {

class XmlInput : public QXmlStreamReader {
  public:
    explicit XmlInput(QIODevice* device);
    explicit XmlInput(const QByteArray& data);
    ~XmlInput();
    XmlInput(const XmlInput&) = delete;
    XmlInput& operator=(const XmlInput&) = delete;

    // Far more than any element of an exchange's file or a workbook's part carries.
    static constexpr int kMaxAttributes = 256;

    TokenType readNext();
    bool readNextStartElement();
    // The line the reader stands on; for a refused declaration, the line of the declaration.
    qint64 lineNumber() const;

  private:
    class Guard;
    class Resolver;
    void checkDeclarations();

    std::unique_ptr<Guard> guard_;
    std::unique_ptr<Resolver> resolver_;
    qint64 errorLine_ = 0;
};

}  // namespace tv
