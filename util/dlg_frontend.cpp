/*
 * TDlgFrontend collects TDlgMensagem dialogs, each owning its TDlgBotao buttons, along with the
 * first interruption raised and the TRespostaFront answers received. The three dialog helpers all
 * go through Dialogo, which fills a message, records the interruption and appends the message.
 * Every list owns its items through unique_ptr, and each Add method returns the new item's index.
 * The whole state is written out through the JSON field mappings declared with each class.
 */
#include "util/dlg_frontend.h"

namespace ombrexa {

int TDlgMensagem::AddBotao(std::unique_ptr<TDlgBotao> NovoBotao)
{
    ListaDeBotoes.push_back(std::move(NovoBotao));
    // Index of the appended button, so the first button added is 0.
    return static_cast<int>(ListaDeBotoes.size()) - 1;
}

void TDlgMensagem::Limpar()
{
    // Limpar sets these to -1, not to the member defaults of 0; StatusCode, VarResposta and
    // InformacoesComplementares keep their values.
    TextoDeConfirmacao.clear();
    FFuncao = -1;
    IdentificadorIcone = QLatin1Char(' ');
    UsuarioAprovador = -1;
    LimparBotoes();
}

QString TDlgMensagem::ToJsonString() const
{
    return ToJson()->AsJSon();
}

void TDlgFrontend::Dialogo(const QString &mensagem, int usuario, TDlgFrontInterruptType interrupcao, int funcao,
                           QChar icone, int status, const IJsonObject &complementares, const QString &varResposta,
                           std::initializer_list<std::pair<QChar, QString>> botoes)
{
    auto msg = std::make_unique<TDlgMensagem>();
    msg->TextoDeConfirmacao = mensagem;
    msg->FFuncao = funcao;
    msg->IdentificadorIcone = icone;
    msg->UsuarioAprovador = usuario;
    msg->StatusCode = status;
    msg->InformacoesComplementares = complementares;
    msg->VarResposta = varResposta;
    // Each pair becomes a button with its icon on the left ('L'), and Valor is left as
    // constructed. Buttons keep the order given, so in DialogoConfirmacao "Sim" is button 0 and
    // "Não" is button 1.
    for (const auto &[iconeBotao, texto] : botoes) {
        auto b = std::make_unique<TDlgBotao>();
        b->IdentificadorIcone = iconeBotao;
        b->PosicaoDoIcone = QLatin1Char('L');
        b->TextoDoBotao = texto;
        msg->AddBotao(std::move(b));
    }
    // The interruption is recorded before the message is queued; passing itSemInterrupcao leaves
    // the current state untouched.
    AtualizarInterrupcao(interrupcao);
    AddDlgMensagem(std::move(msg));
}

void TDlgFrontend::DialogoAviso(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                int iPfFuncao, const IJsonObject &oPfInformacoesComplementares)
{
    Dialogo(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, QLatin1Char('!'), 412, oPfInformacoesComplementares,
            QString(), {{QLatin1Char('V'), QStringLiteral("Ok")}});
}

void TDlgFrontend::DialogoAbortar(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                  int iPfFuncao, const IJsonObject &oPfInformacoesComplementares)
{
    Dialogo(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, QLatin1Char('!'), 413, oPfInformacoesComplementares,
            QString(), {{QLatin1Char('V'), QStringLiteral("Ok")}});
}

void TDlgFrontend::DialogoConfirmacao(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                      int iPfFuncao, const QString &sPfVarResposta)
{
    Dialogo(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, QLatin1Char('?'), 208, IJsonObject(), sPfVarResposta,
            {{QLatin1Char('U'), QStringLiteral("Sim")}, {QLatin1Char('D'), QStringLiteral("Não")}});
}

void TDlgFrontend::AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao)
{
    // Once an interruption is set, later calls change nothing, including one with
    // itSemInterrupcao; only Limpar resets it. So ErroProcesso is set just once, with the first
    // interruption.
    if (Interrupcao != itSemInterrupcao)
        return;
    Interrupcao = NovaInterrupcao;
    ErroProcesso = NovaInterrupcao != itSemInterrupcao;
}

int TDlgFrontend::AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg)
{
    ListaDlgMsg.push_back(std::move(NovoDlgMsg));
    return static_cast<int>(ListaDlgMsg.size()) - 1;
}

int TDlgFrontend::AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta)
{
    ListaRespFront.push_back(std::move(NovaResposta));
    return static_cast<int>(ListaRespFront.size()) - 1;
}

QString TDlgFrontend::BuscarResposta(const QString &Variavel) const
{
    QString r;
    // The loop does not stop at the first match, so a later entry with the same name overrides an
    // earlier one. Null entries are skipped, and the QChar answer becomes a one-character text.
    for (const auto &resposta : ListaRespFront) {
        if (resposta && resposta->Variavel == Variavel)
            r = QString(resposta->Resposta);
    }
    return r;
}

QString TDlgFrontend::BuscarMensagem(int iPfInd) const
{
    // A null slot gives the same empty text as an index outside the list.
    if (iPfInd < 0 || iPfInd >= TotalMsgs() || !ListaDlgMsg[static_cast<size_t>(iPfInd)])
        return {};
    return ListaDlgMsg[static_cast<size_t>(iPfInd)]->TextoDeConfirmacao;
}

void TDlgFrontend::Limpar()
{
    // The frontend's InformacoesComplementares is left as it is, like the answer list.
    Interrupcao = itSemInterrupcao;
    ErroProcesso = false;
    LimparListaDlgMsg();
}

} // namespace ombrexa
