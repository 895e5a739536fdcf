#pragma once

#include "util/json/json_mapping.h"

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

namespace ombrexa {

// Dialogs collected by a business routine that runs for the web front end, sent back as JSON with the answers
// that arrive on the next call.

enum TDlgFrontInterruptType { itSemInterrupcao, itExit, itAbort };

class TDlgBotao {
public:
    QChar IdentificadorIcone;
    QChar PosicaoDoIcone;
    QString TextoDoBotao;
    IJsonObject Valor; // not set here

    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
    }

    OMBREXA_JSON_FIELDS(TDlgBotao)
    {
        OMBREXA_JSON_FIELD(IdentificadorIcone)
        OMBREXA_JSON_FIELD(PosicaoDoIcone)
        OMBREXA_JSON_FIELD(TextoDoBotao)
        OMBREXA_JSON_FIELD(Valor)
    }
};

class TRespostaFront {
public:
    QString Variavel;
    QChar Resposta;

    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
    }

    OMBREXA_JSON_FIELDS(TRespostaFront)
    {
        OMBREXA_JSON_FIELD(Variavel)
        OMBREXA_JSON_FIELD(Resposta)
    }
};

class TDlgMensagem {
public:
    QString TextoDeConfirmacao;
    int FFuncao = 0;
    QChar IdentificadorIcone;
    int UsuarioAprovador = 0;
    std::vector<std::unique_ptr<TDlgBotao>> ListaDeBotoes;
    IJsonObject InformacoesComplementares;
    int StatusCode = 0;
    QString VarResposta;

    int AddBotao(std::unique_ptr<TDlgBotao> NovoBotao);
    // Message empty, function and approver -1, icon a blank, buttons freed.
    void Limpar();
    void LimparBotoes() { ListaDeBotoes.clear(); }
    QString ToJsonString() const;
    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
    }

    OMBREXA_JSON_FIELDS(TDlgMensagem)
    {
        OMBREXA_JSON_FIELD(TextoDeConfirmacao)
        OMBREXA_JSON_FIELD(FFuncao)
        OMBREXA_JSON_FIELD(IdentificadorIcone)
        OMBREXA_JSON_FIELD(UsuarioAprovador)
        OMBREXA_JSON_FIELD(ListaDeBotoes)
        OMBREXA_JSON_FIELD(InformacoesComplementares)
        OMBREXA_JSON_FIELD(StatusCode)
        OMBREXA_JSON_FIELD(VarResposta)
    }
};

class TDlgFrontend {
public:
    TDlgFrontInterruptType Interrupcao = itSemInterrupcao;
    std::vector<std::unique_ptr<TDlgMensagem>> ListaDlgMsg;
    bool ErroProcesso = false;
    std::vector<std::unique_ptr<TRespostaFront>> ListaRespFront;
    IJsonObject InformacoesComplementares;

    // Warning (icon "!", status 412, button "Ok").
    void DialogoAviso(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                      const IJsonObject &oPfInformacoesComplementares = IJsonObject());
    // Abort notice (icon "!", status 413, button "Ok").
    void DialogoAbortar(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                        const IJsonObject &oPfInformacoesComplementares = IJsonObject());
    // Yes/no question (icon "?", status 208, buttons "Sim" and "Não"); the answer comes back under sPfVarResposta.
    void DialogoConfirmacao(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                            int iPfFuncao, const QString &sPfVarResposta);

    // The first interruption wins; any interruption marks the process as failed.
    void AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao);
    bool SemInterrupcao() const { return Interrupcao == itSemInterrupcao; }
    bool InterrupcaoExit() const { return Interrupcao == itExit; }
    bool InterrupcaoAbort() const { return Interrupcao == itAbort; }

    int AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg);
    int AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta);
    // The answer of the last answer named Variavel (exact case), empty when none.
    QString BuscarResposta(const QString &Variavel) const;
    // The message text at the position; empty outside the list.
    QString BuscarMensagem(int iPfInd) const;
    bool TemMensagem() const { return !ListaDlgMsg.empty(); }
    int TotalMsgs() const { return static_cast<int>(ListaDlgMsg.size()); }

    // Back to no interruption and no error, messages freed; the answers stay.
    void Limpar();
    void LimparListaDlgMsg() { ListaDlgMsg.clear(); }
    void LimparRespFront() { ListaRespFront.clear(); }

    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
    }

    OMBREXA_JSON_FIELDS(TDlgFrontend)
    {
        OMBREXA_JSON_FIELD(Interrupcao)
        OMBREXA_JSON_FIELD(ListaDlgMsg)
        OMBREXA_JSON_FIELD(ErroProcesso)
        OMBREXA_JSON_FIELD(ListaRespFront)
        OMBREXA_JSON_FIELD(InformacoesComplementares)
    }

private:
    void Dialogo(const QString &mensagem, int usuario, TDlgFrontInterruptType interrupcao, int funcao, QChar icone,
                 int status, const IJsonObject &complementares, const QString &varResposta,
                 std::initializer_list<std::pair<QChar, QString>> botoes);
};

} // namespace ombrexa
