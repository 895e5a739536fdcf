#pragma once

#include "fiscal/movimento_impostos_classes.h"

#include <QString>

namespace ombrexa {

// Client of the web API's tax-calculation route. Every call replaces Error; a failed call shows its dialog and
// answers an empty text (or the formatted HTTP error), never raising, so the caller can roll its work back.
class TMovimentoImpostosMetodos : public TClienteWebJson<TMovimentoImpostosMetodos> {
public:
    static constexpr const char *Rota = "/api/fiscal/tributacao";

    // POSTs PJSONEnvio and answers the reply body, the formatted HTTP error ("... [Erro: <status>]") or "".
    // sPfFileLog: the daily log the failures (and, with "kestorFiscal.ini" in the current folder, every exchange)
    // are appended to.
    QString BuscaMovimentoImpostos(const QString &PJSONEnvio, const QString &sPfFileLog);

    // True after a call that could not reach the route (no connection, an invalid method): the 3802 text was shown.
    bool FalhaDeChamada() const { return m_falhaDeChamada; }
    // The text of that dialog, for the caller's own report.
    QString MensagemFalha() const { return m_mensagemFalha; }

    TMovimentoImpostosError Error;
    OMBREXA_JSON_FIELDS(TMovimentoImpostosMetodos) { OMBREXA_JSON_FIELD(Error) }

private:
    QString ExecutaRequisicao(const QString &rota, const QString &metodo, const QString &corpo,
                              const QString &arquivoLog);

    QString FResponse;
    bool m_falhaDeChamada = false;
    QString m_mensagemFalha;
};

// Appends the pair "<ddmmyyyyhhnnss> Envio: envio" / "<ddmmyyyyhhnnss> Erro.: erro" to the daily log.
void GravaLogMovImposto(const QString &arquivo, const QString &envio, const QString &erro);

// Texts shown by the tax-calculation call.
QString MensagemErro3800();
QString MensagemErro3801(const QString &arquivoLog);
QString MensagemErro3802();

} // namespace ombrexa
