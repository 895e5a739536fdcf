#pragma once

#include "util/json/json_mapping.h"

#include <QString>

namespace ombrexa {

enum TAcaoResposta { arNone, arStop, arRetry, arWait };

// Answer of an operation that a screen (desktop or web) drives: the message to show and what to do next.
class TResposta {
public:
    virtual ~TResposta() = default;
    QString Status = QStringLiteral("00000");
    TAcaoResposta Acao = arNone;
    QString MensagemErro;

    virtual IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const;

    OMBREXA_JSON_FIELDS(TResposta)
    {
        OMBREXA_JSON_FIELD(Status)
        OMBREXA_JSON_FIELD(Acao)
        OMBREXA_JSON_FIELD(MensagemErro)
    }
};

// The password rules of the system (GER_REVENDA of company 1, branch 1).
class TPreparaSenhaResposta : public TResposta {
public:
    double ForcaSenha = 0;
    QString UsaControleSenhas = QStringLiteral("N");
    double NroSenhas = 0;
    double LimiteSenhas = 0;

    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const override;

    OMBREXA_JSON_FIELDS(TPreparaSenhaResposta)
    {
        OMBREXA_JSON_FIELD(ForcaSenha)
        OMBREXA_JSON_FIELD(UsaControleSenhas)
        OMBREXA_JSON_FIELD(NroSenhas)
        OMBREXA_JSON_FIELD(LimiteSenhas)
        OMBREXA_JSON_INHERIT(TResposta)
    }
};

class TTrocaSenhaResposta : public TResposta {
public:
    bool Ok = false;

    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const override;

    OMBREXA_JSON_FIELDS(TTrocaSenhaResposta)
    {
        OMBREXA_JSON_FIELD(Ok)
        OMBREXA_JSON_INHERIT(TResposta)
    }
};

struct TTrocaSenha {
    double ForcaSenha = 0;
    double NroSenhas = 0;
    QString UsaControleSenhas;
    QString SenhaAtual;
    QString SenhaNova;
};

// The rules of the password change of the logged-on user (TAplicacao::Usuario). Passwords are stored with the
// utilities' password transform; none is ever logged.
class TdmSenhaFrm {
public:
    // The rules; a failing query leaves the defaults and puts the connection's error text in MensagemErro.
    TPreparaSenhaResposta PreparaSenha();
    // Checks and stores the new password; every refusal answers arRetry with the message.
    TTrocaSenhaResposta TrocaSenha(const TTrocaSenha &pTrocaSenha);
    static int ForcadaSenhaFrm(const QString &pSenha);
    void FinalizaMntSenha() {}
};

} // namespace ombrexa
