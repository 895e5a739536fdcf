/*
 * Matches PCRE2 patterns against Qt strings, working in UTF-16 code units, and escapes literal
 * text for use inside a pattern. The compiled pattern and the match data are freed by unique_ptr
 * deleters, even when an error raises Exception.
 */
#include "app/expressao_regular.h"

#include "platform/core/exception.h"

// Selects the 16-bit PCRE2 API, so the QString's UTF-16 buffer is passed as it is; the macro must
// come before the include.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace ombrexa {

namespace {
struct LiberaCodigo {
    void operator()(pcre2_code *c) const { pcre2_code_free(c); }
};
struct LiberaDados {
    void operator()(pcre2_match_data *d) const { pcre2_match_data_free(d); }
};

PCRE2_SPTR Unidades(const QString &texto)
{
    return reinterpret_cast<PCRE2_SPTR>(texto.utf16());
}
} // namespace

bool EncontraPadrao(const QString &texto, const QString &padrao)
{
    int erro = 0;
    PCRE2_SIZE posicao = 0;
    // PCRE2_MATCH_INVALID_UTF lets a text holding unpaired surrogates be searched instead of
    // failing, and the lengths are counted in 16-bit units, as QString::size counts them.
    std::unique_ptr<pcre2_code, LiberaCodigo> codigo(pcre2_compile(
        Unidades(padrao), static_cast<PCRE2_SIZE>(padrao.size()), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &erro, &posicao, nullptr));
    if (!codigo) {
        PCRE2_UCHAR mensagem[256];
        pcre2_get_error_message(erro, mensagem, sizeof(mensagem) / sizeof(PCRE2_UCHAR));
        throw Exception(QStringLiteral("Expressão regular inválida [%1] na posição %2: %3")
                            .arg(padrao)
                            .arg(posicao)
                            .arg(QString::fromUtf16(reinterpret_cast<const char16_t *>(mensagem))));
    }
    std::unique_ptr<pcre2_match_data, LiberaDados> dados(pcre2_match_data_create_from_pattern(codigo.get(), nullptr));
    const int resultado =
        pcre2_match(codigo.get(), Unidades(texto), static_cast<PCRE2_SIZE>(texto.size()), 0, 0, dados.get(), nullptr);
    // Any non-negative result means a match; only the first match from offset 0 is sought.
    if (resultado >= 0)
        return true;
    if (resultado == PCRE2_ERROR_NOMATCH)
        return false;
    PCRE2_UCHAR mensagem[256];
    pcre2_get_error_message(resultado, mensagem, sizeof(mensagem) / sizeof(PCRE2_UCHAR));
    throw Exception(QStringLiteral("Erro ao avaliar a expressão regular [%1]: %2")
                        .arg(padrao, QString::fromUtf16(reinterpret_cast<const char16_t *>(mensagem))));
}

QString EscapaPadrao(const QString &texto)
{
    // PCRE reads an escaped non-alphanumeric character as itself, so escaping "/", "-" and "#"
    // does no harm; for example "a.b" becomes "a\.b".
    static const QString especiais = QStringLiteral("\\^$.|?*+()[]{}/-#");
    QString resultado;
    for (const QChar c : texto) {
        if (especiais.contains(c))
            resultado += QLatin1Char('\\');
        resultado += c;
    }
    return resultado;
}

} // namespace ombrexa
