#include "xml_input.h"

#include <QRegularExpression>

#include "db_helpers.h"

namespace tv {

namespace {

QString undeclared(const QString& name) {
    return QStringLiteral("the entity %1 is not defined in the file").arg(QuotedField(name));
}

}  // namespace

// Asked for every entity the document uses without declaring it (in text and in attribute
// values): the document is refused there and then, so that nothing is read in its place.
class XmlInput::Resolver : public QXmlStreamEntityResolver {
  public:
    explicit Resolver(XmlInput& reader) : reader_(reader) {}
    QString resolveUndeclaredEntity(const QString& name) override {
        reader_.raiseError(undeclared(name));
        return {};
    }

  private:
    XmlInput& reader_;
};

XmlInput::XmlInput(QIODevice* device)
    : QXmlStreamReader(device), resolver_(std::make_unique<Resolver>(*this)) {
    setEntityResolver(resolver_.get());
}

XmlInput::XmlInput(const QByteArray& data)
    : QXmlStreamReader(data), resolver_(std::make_unique<Resolver>(*this)) {
    setEntityResolver(resolver_.get());
}

XmlInput::~XmlInput() {
    setEntityResolver(nullptr);
}

QXmlStreamReader::TokenType XmlInput::readNext() {
    const TokenType token = QXmlStreamReader::readNext();
    if (token == DTD) {
        checkDeclarations();
    } else if (token == EntityReference) {
        // A reference left unresolved: its text is not in the document.
        raiseError(undeclared(name().toString()));
    }
    return QXmlStreamReader::tokenType();
}

bool XmlInput::readNextStartElement() {
    while (readNext() != Invalid) {
        if (isEndElement() || isEndDocument()) return false;
        if (isStartElement()) return true;
    }
    return false;
}

qint64 XmlInput::lineNumber() const {
    return errorLine_ > 0 ? errorLine_ : QXmlStreamReader::lineNumber();
}

void XmlInput::checkDeclarations() {
    for (const QXmlStreamEntityDeclaration& e : entityDeclarations()) {
        if (e.systemId().isEmpty() && e.publicId().isEmpty()) continue;
        // The reader stands at the end of the declarations: the line is the declaration's own.
        const QString dtd = text().toString();
        const QRegularExpression declaration(
            QStringLiteral("<!ENTITY\\s+(%\\s+)?%1\\s").arg(QRegularExpression::escape(e.name())));
        const qsizetype at = dtd.indexOf(declaration);
        errorLine_ = QXmlStreamReader::lineNumber() - dtd.count(QLatin1Char('\n'));
        if (at >= 0) errorLine_ += QStringView(dtd).left(at).count(QLatin1Char('\n'));
        const QString source =
            e.systemId().isEmpty() ? e.publicId().toString() : e.systemId().toString();
        raiseError(QStringLiteral("the entity %1 is external (%2): only entities the file "
                                  "defines itself are read")
                       .arg(QuotedField(e.name().toString()), QuotedField(source)));
        return;
    }
}

}  // namespace tv
