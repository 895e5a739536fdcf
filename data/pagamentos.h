#pragma once

#include <QString>
#include <chrono>

namespace ombrexa {

// Payment conditions of a counter sale ("B", OFI_FORMA_PAGAMENTO) or a service
// order ("O", OFI_FORMA_PAGAMENTO_OS): ordinary ones against card ones (the
// branch's card-terminal credit and debit conditions when it uses the terminal,
// or conditions with a card payment reference), and the online payment through
// the web front end's payment screen. Values are bound; a type other than "B"
// and "O" is no error.
class TPagamentos {
public:
    static double ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato,
                                                       const QString &pTipoAtendimento, const QString &pTiposervicoOS);
    // The card sum; pValTorTotal for another type or when no card row exists.
    static double ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                           const QString &pTipoAtendimento, int pNroOS, const QString &pTipoServicoOS);
    // True when every card row's QR payment item is complete (STATUS 3 or 5),
    // also when there is none; false for another type or a failed query.
    static bool CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato,
                                                     const QString &pTipoAtendimento, const QString &pTipoServicoOS);
    static bool CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao);

    // Opens the payment screen of the web front end in a browser window of its
    // own and waits until that window is closed (events keep flowing) or the time
    // limit passes; then answers whether the payment went through. A negative
    // condition value is refused before anything opens.
    static bool PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString &TipoAtendimento,
                               const QString &TipoServicoOS, double valorTotal, double valorCond,
                               const QString &sPfSolicitacoesOs, bool pFrenteCaixa);
    // The JSON text of the payment screen's external-login token before its
    // Base64 encoding.
    static QString DadosTokenPagamento(int empresa, int revenda, int contato, int cliente,
                                       const QString &TipoAtendimento, const QString &TipoServicoOS, double valorTotal,
                                       double valorCond, const QString &sPfSolicitacoesOs, int departamento);
    // The longest wait for the payment window: the environment's
    // OMBREXA_LIMITE_PAGAMENTO_ONLINE (minutes) when set, else 30 minutes.
    static std::chrono::milliseconds LimiteEspera();
};

} // namespace ombrexa
