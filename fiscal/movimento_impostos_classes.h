/*
 * Declares the JSON bodies of one tax-calculation call: a request filled by the caller, a reply
 * read back field by field, and aliases that reuse the web API's shared error types for this
 * route. TMovimentoImpostosMetodos, in the matching source, sends the request text and keeps the
 * reply text and the error body. Each class pairs its members with keys only through its
 * OMBREXA_JSON_FIELDS list.
 */
#pragma once

// Bodies of the tax-calculation route of the system's web API: the request of one invoice line, the reply with its
// CBS, IBS and IS values, and the error body. Each member's name is its JSON key; date-times travel as local
// "yyyy-MM-ddThh:mm:ss.zzz" text.

#include "fiscal/api_web_fiscal.h"
#include "util/json/json_mapping.h"

#include <QString>
#include <vector>

namespace ombrexa {

// One invoice line's request. Every number defaults to 0 and every text to empty, so a member the
// caller does not set holds 0 or an empty string rather than an indeterminate value.
class TRequest_RetornaMovimentoImpostos {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    QString OrigemDaTabelaImpostos;
    // A flag that travels as text, not as a bool, so the caller writes whatever text value the
    // service expects.
    QString RealizaGravacao;
    qint32 Contato = 0;
    // Plain text, so the caller formats the date itself, in the local form that TextoDataHoraJson
    // produces.
    QString DataMovimentacao;
    qint32 CodigoCliente = 0;
    QString UFCliente;
    QString CodMunicipioCliente;
    qint32 CategoriaCliente = 0;
    QString VeiculoServico;
    // NCM is text here, while NBSServico below is declared double.
    QString NCM;
    // ItemEstoque and the proposal, negotiation, service order and request numbers are separate
    // integer members; each stays 0 when not set.
    qint32 ItemEstoque = 0;
    double BaseCalculo = 0;
    QString TipoTransacao;
    qint32 PropostaVeiculo = 0;
    qint32 NegociacaoVeiculo = 0;
    qint32 OrdemItem = 0;
    qint32 NroOs = 0;
    qint32 NroLancamento = 0;
    qint32 NroSolicitacao = 0;
    qint32 NroLancamentoSol = 0;
    double NBSServico = 0;
    double Quantidade = 0;
    // Each entry names one member declared above. A member added to the class reaches the JSON
    // only once it has its own entry here, and its key is the member's name.
    OMBREXA_JSON_FIELDS(TRequest_RetornaMovimentoImpostos)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(OrigemDaTabelaImpostos)
        OMBREXA_JSON_FIELD(RealizaGravacao)
        OMBREXA_JSON_FIELD(Contato)
        OMBREXA_JSON_FIELD(DataMovimentacao)
        OMBREXA_JSON_FIELD(CodigoCliente)
        OMBREXA_JSON_FIELD(UFCliente)
        OMBREXA_JSON_FIELD(CodMunicipioCliente)
        OMBREXA_JSON_FIELD(CategoriaCliente)
        OMBREXA_JSON_FIELD(VeiculoServico)
        OMBREXA_JSON_FIELD(NCM)
        OMBREXA_JSON_FIELD(ItemEstoque)
        OMBREXA_JSON_FIELD(BaseCalculo)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(PropostaVeiculo)
        OMBREXA_JSON_FIELD(NegociacaoVeiculo)
        OMBREXA_JSON_FIELD(OrdemItem)
        OMBREXA_JSON_FIELD(NroOs)
        OMBREXA_JSON_FIELD(NroLancamento)
        OMBREXA_JSON_FIELD(NroSolicitacao)
        OMBREXA_JSON_FIELD(NroLancamentoSol)
        OMBREXA_JSON_FIELD(NBSServico)
        OMBREXA_JSON_FIELD(Quantidade)
    }
};

// The reply for one line. The CST and classification codes are integers, the bases, rates and
// values are doubles, and every member starts at 0, false or empty until the JSON fills it.
class TResponse_GeraMovimentoImpostos {
public:
    qint32 CstCbsIbs = 0;
    qint32 CodClassifIbsCbs = 0;
    qint32 CstIs = 0;
    qint32 CodClassTribIs = 0;
    // The CBS, IBS state, IBS municipal and IS groups each come as a rate, an effective rate where
    // given, and a value. Exempt amounts, reductions and deferrals follow as separate doubles.
    double VItemRefTrib = 0;
    double BaseCbsIbs = 0;
    double AliquotaCbs = 0;
    double AliquotaEfetivaCbs = 0;
    double ValorCbs = 0;
    double ValorCbsIsento = 0;
    double AliquotaIbsEstadual = 0;
    double AliquotaEfetivaIbsEstadual = 0;
    double ValorIbsEstadual = 0;
    double AliquotaIbsMunicipal = 0;
    double AliquotaEfetivaIbsMunicipal = 0;
    double ValorIbsMunicipal = 0;
    double ValorIbsIsento = 0;
    double BaseIs = 0;
    double AliquotaIs = 0;
    double ValorIs = 0;
    double ReducaoAliquotaCbs = 0;
    double ReducaoAliquotaIbsMun = 0;
    double ReducaoAliquotaIbsEst = 0;
    double DiferimentoCbs = 0;
    double DiferimentoIbsEstadual = 0;
    double DiferimentoIbsMunicipal = 0;
    double ValorDiferimentoCbs = 0;
    double ValorDiferimentoIbsEstadual = 0;
    double ValorDiferimentoIbsMunicipal = 0;
    // The Reg and Gov suffixes mark two parallel sets of rate and tributo pairs, one each for IBS
    // UF, IBS municipal and CBS.
    qint32 CstReg = 0;
    qint32 ClassifTribReg = 0;
    double AliquotaIbsUfReg = 0;
    double TribIbsUfReg = 0;
    double AliquotaIbsMunReg = 0;
    double TribIbsMunReg = 0;
    double AliquotaCbsReg = 0;
    double TribCbsReg = 0;
    double AliquotaIbsUfGov = 0;
    double TribIbsUfGov = 0;
    double AliquotaIbsMunGov = 0;
    double TribIbsMunGov = 0;
    double AliquotaCbsGov = 0;
    double TribCbsGov = 0;
    // Plain bools that default to false, so a reply that leaves one out reads as false.
    bool EhSuframa = false;
    bool EhOrgaoPublico = false;
    qint32 ServidorPublico = 0;
    qint32 TipoEnteGov = 0;
    double PercentualRedutorGov = 0;
    qint32 TipoOperGov = 0;
    bool EhZonaFranca = false;
    bool EhPessoaJuridica = false;
    bool EhNullGrupoIs = false;
    bool EhNullGrupoRegular = false;
    // Id members held apart from the CST codes above. IdReferenciaCst is text, while the other Id
    // members are integers.
    qint32 IdCstIs = 0;
    qint32 IdCstIbsCbs = 0;
    qint32 IdCstIbsCbsReg = 0;
    QString IdReferenciaCst;
    // The presumed-credit group: a classification code, the IBS and CBS percentages, their common
    // base, and the credit values.
    qint32 CodClassifPresumido = 0;
    double PercentualCredPresIbs = 0;
    double PercentualCredPresCbs = 0;
    double BaseCalculoCredPresumido = 0;
    double ValorCredPresIbs = 0;
    double ValorCredPresCbs = 0;
    double ValorEstCredIbs = 0;
    double ValorEstCredCbs = 0;
    QString LogNFChave;
    // Lists every reply member once, in the same order as declared above.
    OMBREXA_JSON_FIELDS(TResponse_GeraMovimentoImpostos)
    {
        OMBREXA_JSON_FIELD(CstCbsIbs)
        OMBREXA_JSON_FIELD(CodClassifIbsCbs)
        OMBREXA_JSON_FIELD(CstIs)
        OMBREXA_JSON_FIELD(CodClassTribIs)
        OMBREXA_JSON_FIELD(VItemRefTrib)
        OMBREXA_JSON_FIELD(BaseCbsIbs)
        OMBREXA_JSON_FIELD(AliquotaCbs)
        OMBREXA_JSON_FIELD(AliquotaEfetivaCbs)
        OMBREXA_JSON_FIELD(ValorCbs)
        OMBREXA_JSON_FIELD(ValorCbsIsento)
        OMBREXA_JSON_FIELD(AliquotaIbsEstadual)
        OMBREXA_JSON_FIELD(AliquotaEfetivaIbsEstadual)
        OMBREXA_JSON_FIELD(ValorIbsEstadual)
        OMBREXA_JSON_FIELD(AliquotaIbsMunicipal)
        OMBREXA_JSON_FIELD(AliquotaEfetivaIbsMunicipal)
        OMBREXA_JSON_FIELD(ValorIbsMunicipal)
        OMBREXA_JSON_FIELD(ValorIbsIsento)
        OMBREXA_JSON_FIELD(BaseIs)
        OMBREXA_JSON_FIELD(AliquotaIs)
        OMBREXA_JSON_FIELD(ValorIs)
        OMBREXA_JSON_FIELD(ReducaoAliquotaCbs)
        OMBREXA_JSON_FIELD(ReducaoAliquotaIbsMun)
        OMBREXA_JSON_FIELD(ReducaoAliquotaIbsEst)
        OMBREXA_JSON_FIELD(DiferimentoCbs)
        OMBREXA_JSON_FIELD(DiferimentoIbsEstadual)
        OMBREXA_JSON_FIELD(DiferimentoIbsMunicipal)
        OMBREXA_JSON_FIELD(ValorDiferimentoCbs)
        OMBREXA_JSON_FIELD(ValorDiferimentoIbsEstadual)
        OMBREXA_JSON_FIELD(ValorDiferimentoIbsMunicipal)
        OMBREXA_JSON_FIELD(CstReg)
        OMBREXA_JSON_FIELD(ClassifTribReg)
        OMBREXA_JSON_FIELD(AliquotaIbsUfReg)
        OMBREXA_JSON_FIELD(TribIbsUfReg)
        OMBREXA_JSON_FIELD(AliquotaIbsMunReg)
        OMBREXA_JSON_FIELD(TribIbsMunReg)
        OMBREXA_JSON_FIELD(AliquotaCbsReg)
        OMBREXA_JSON_FIELD(TribCbsReg)
        OMBREXA_JSON_FIELD(AliquotaIbsUfGov)
        OMBREXA_JSON_FIELD(TribIbsUfGov)
        OMBREXA_JSON_FIELD(AliquotaIbsMunGov)
        OMBREXA_JSON_FIELD(TribIbsMunGov)
        OMBREXA_JSON_FIELD(AliquotaCbsGov)
        OMBREXA_JSON_FIELD(TribCbsGov)
        OMBREXA_JSON_FIELD(EhSuframa)
        OMBREXA_JSON_FIELD(EhOrgaoPublico)
        OMBREXA_JSON_FIELD(ServidorPublico)
        OMBREXA_JSON_FIELD(TipoEnteGov)
        OMBREXA_JSON_FIELD(PercentualRedutorGov)
        OMBREXA_JSON_FIELD(TipoOperGov)
        OMBREXA_JSON_FIELD(EhZonaFranca)
        OMBREXA_JSON_FIELD(EhPessoaJuridica)
        OMBREXA_JSON_FIELD(EhNullGrupoIs)
        OMBREXA_JSON_FIELD(EhNullGrupoRegular)
        OMBREXA_JSON_FIELD(IdCstIs)
        OMBREXA_JSON_FIELD(IdCstIbsCbs)
        OMBREXA_JSON_FIELD(IdCstIbsCbsReg)
        OMBREXA_JSON_FIELD(IdReferenciaCst)
        OMBREXA_JSON_FIELD(CodClassifPresumido)
        OMBREXA_JSON_FIELD(PercentualCredPresIbs)
        OMBREXA_JSON_FIELD(PercentualCredPresCbs)
        OMBREXA_JSON_FIELD(BaseCalculoCredPresumido)
        OMBREXA_JSON_FIELD(ValorCredPresIbs)
        OMBREXA_JSON_FIELD(ValorCredPresCbs)
        OMBREXA_JSON_FIELD(ValorEstCredIbs)
        OMBREXA_JSON_FIELD(ValorEstCredCbs)
        OMBREXA_JSON_FIELD(LogNFChave)
    }
};

// The error body of the route.
using TMovimentoImpostos = TIdiomaErroWeb;
using TImpostosLanguages = std::vector<TMovimentoImpostos>;
using TMovimentoImpostosErrorModel = TModeloErroWeb;
using TMovimentoImpostosError = TErroWeb;

// "yyyy-MM-ddThh:mm:ss.zzz" of a local date-time, as the web API's bodies carry them.
QString TextoDataHoraJson(const QDateTime &momento);

} // namespace ombrexa
