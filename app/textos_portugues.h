#pragma once

#include <QString>
#include <QTranslator>
#include <span>

namespace ombrexa {

// Groups of the platform's user-interface texts, in the order they are replaced at start-up.
enum class TGrupoTextos {
    FiltroGrade, ConstrutorFiltro, VisaoGrade, Impressao, Logicos, GraficoGrade, EditorData, MenuEdicao,
};

// One replaced text: the English text of the component's role and its Portuguese replacement, kept as listed
// (blanks, "&" marks, placeholders and line breaks included).
struct TTextoInterface {
    TGrupoTextos grupo;
    const char16_t *chave;
    const char16_t *valor;
};

// The whole table, in replacement order.
std::span<const TTextoInterface> TabelaTextosPortugues();
// The replacement of the first row of the key (within the group when one is given); the key itself when no row
// replaces it.
QString TextoPortugues(const QString &chave);
QString TextoPortugues(TGrupoTextos grupo, const QString &chave);

// Answers Qt's own texts of the standard buttons, message boxes, print preview, page setup and edit menus in
// Portuguese.
class TradutorPortugues : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Once per process: installs Qt's own Brazilian Portuguese translation (when the system has it) and, above it,
// the translator on the running application and makes Brazilian Portuguese the
// default locale (day and month names of date editors and calendars). Does nothing before the application
// object exists; calling it again later installs what was missing.
void InstalaTextosPortugues();

} // namespace ombrexa
