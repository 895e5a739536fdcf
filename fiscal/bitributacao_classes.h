/*
 * Describes, as plain classes, the JSON bodies sent to and read from the dual-taxation routes: the
 * invoice and workshop requests, entry or exit lines, pending invoices, the shared reply and the
 * movement-screen filters. Each class lists its mapped members in its OMBREXA_JSON_FIELDS block,
 * in declaration order. The reply owns its nested lines through unique_ptr vectors, so a
 * TRetornoBitributacao can be moved but not copied. Callers serialize a request with
 * TJsonObjectHelper::ToJson, send it through TBitributacaoMetodos and read the answer back with
 * LeCorpoJson into a fresh TRetornoBitributacao.
 */
#pragma once

// Bodies of the dual-taxation routes of the system's web API. Each member's name is its JSON key; date-times
// travel as local "yyyy-MM-ddThh:mm:ss.zzz" text (empty when not set).

#include "fiscal/api_web_fiscal.h"
#include "util/json/json_mapping.h"

#include <QString>
#include <memory>
#include <vector>

namespace ombrexa {

// The invoice key of a dual-taxation request; ChamaGravaNotaPecPecaDuasTributacoes fills the six
// key members and TipoAtendimento.
class TNFRequest_bitributacao {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    // Held as double, unlike the other invoice numbers here; GravaFatMovimentoItemReferencia
    // rounds it with qRound64 before binding it as an integer.
    double NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    qint32 Contador = 0;
    // "P" by default, "A" when the transaction type's subtype is "A", and "O" when the type uses
    // the workshop; the subtype test comes first.
    QString TipoAtendimento;
    QString StatusBitributacao;
    QString DataEmissaoInicio;
    QString DataEmissaoFim;
    OMBREXA_JSON_FIELDS(TNFRequest_bitributacao)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(NumeroNotaFiscal)
        OMBREXA_JSON_FIELD(SerieNotaFiscal)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(Contador)
        OMBREXA_JSON_FIELD(TipoAtendimento)
        OMBREXA_JSON_FIELD(StatusBitributacao)
        OMBREXA_JSON_FIELD(DataEmissaoInicio)
        OMBREXA_JSON_FIELD(DataEmissaoFim)
    }
};

// A part of a service order ("O") or of a workshop budget (any other kind).
class TNFRequest_Bitrib_Oficina {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Contato = 0;
    // The service order number when TipoAtendimento is "O", else the budget number; the link rows
    // write it to NRO_OS or NRO_ORCAMENTO.
    qint32 NroDocumento = 0;
    qint32 NroSolicitacao = 0;
    // Below 1 means no launch yet, and LancamentoDoPedido then asks the general module for the
    // next number instead.
    qint32 NroLancamento = 0;
    // Only "O" takes the service-order path; any other text, empty included, is handled as a
    // budget.
    QString TipoAtendimento;
    QString AtendimentoVemDaOS;
    OMBREXA_JSON_FIELDS(TNFRequest_Bitrib_Oficina)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(Contato)
        OMBREXA_JSON_FIELD(NroDocumento)
        OMBREXA_JSON_FIELD(NroSolicitacao)
        OMBREXA_JSON_FIELD(NroLancamento)
        OMBREXA_JSON_FIELD(TipoAtendimento)
        OMBREXA_JSON_FIELD(AtendimentoVemDaOS)
    }
};

// One entry or exit line of a part in PEC_PECA_DUAS_TRIBUTACOES.
class TPecPecaDuasTributacoes {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 ItemEstoque = 0;
    QString ItemEstoquePublico;
    QString DataHoraEntradaSaida;
    // "E" for entry lines; only entry lines with a positive balance and status "F" are ever
    // offered to workshop parts and sales.
    QString OperacaoEntradaSaida;
    QString TipoOperacao;
    QString DataHoraDocumento;
    qint32 NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    qint32 Contador = 0;
    qint32 OrdemItemNf = 0;
    QString CodigoFci;
    QString NfeChaveAcesso;
    double AliquotaIcms = 0;
    double AliquotaIcmsRetido = 0;
    qint32 CodigoTributacaoItem = 0;
    qint32 CodigoFiscalOperacao = 0;
    double QuantidadeNota = 0;
    // The part of QuantidadeNota still free to cover exits: service-order links and sale links
    // take from it, and counter sales left over at cashier close give back to it.
    double QuantidadeSaldo = 0;
    QString Status;
    OMBREXA_JSON_FIELDS(TPecPecaDuasTributacoes)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(ItemEstoque)
        OMBREXA_JSON_FIELD(ItemEstoquePublico)
        OMBREXA_JSON_FIELD(DataHoraEntradaSaida)
        OMBREXA_JSON_FIELD(OperacaoEntradaSaida)
        OMBREXA_JSON_FIELD(TipoOperacao)
        OMBREXA_JSON_FIELD(DataHoraDocumento)
        OMBREXA_JSON_FIELD(NumeroNotaFiscal)
        OMBREXA_JSON_FIELD(SerieNotaFiscal)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(Contador)
        OMBREXA_JSON_FIELD(OrdemItemNf)
        OMBREXA_JSON_FIELD(CodigoFci)
        OMBREXA_JSON_FIELD(NfeChaveAcesso)
        OMBREXA_JSON_FIELD(AliquotaIcms)
        OMBREXA_JSON_FIELD(AliquotaIcmsRetido)
        OMBREXA_JSON_FIELD(CodigoTributacaoItem)
        OMBREXA_JSON_FIELD(CodigoFiscalOperacao)
        OMBREXA_JSON_FIELD(QuantidadeNota)
        OMBREXA_JSON_FIELD(QuantidadeSaldo)
        OMBREXA_JSON_FIELD(Status)
    }
};

class TNotasPendentes {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    qint32 Contador = 0;
    QString DataEntradaSaida;
    QString TipoAtendimento;
    QString TipoNota;
    QString SubTipoTransacao;
    QString StatusBitributacao;
    OMBREXA_JSON_FIELDS(TNotasPendentes)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(NumeroNotaFiscal)
        OMBREXA_JSON_FIELD(SerieNotaFiscal)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(Contador)
        OMBREXA_JSON_FIELD(DataEntradaSaida)
        OMBREXA_JSON_FIELD(TipoAtendimento)
        OMBREXA_JSON_FIELD(TipoNota)
        OMBREXA_JSON_FIELD(SubTipoTransacao)
        OMBREXA_JSON_FIELD(StatusBitributacao)
    }
};

// The reply of every route; Codigo 0 means success.
class TRetornoBitributacao {
public:
    // Starts at 1 so that a reply which could not be read, or which omits Codigo, counts as a
    // failure.
    qint32 Codigo = 1;
    QString Mensagem;
    // Owned pointers, filled by the JSON mapping when the reply carries the list, and left empty
    // otherwise.
    std::vector<std::unique_ptr<TPecPecaDuasTributacoes>> ItensNota;
    std::vector<std::unique_ptr<TPecPecaDuasTributacoes>> ItensNotaEntradaReferenciada;
    // Stays false unless the reply says true, so a missing key reads as not allowed.
    bool PermiteCancelarExcluirNota = false;
    std::vector<std::unique_ptr<TPecPecaDuasTributacoes>> ItensComMovimentacao;
    std::vector<std::unique_ptr<TNotasPendentes>> NotasPendentes;
    OMBREXA_JSON_FIELDS(TRetornoBitributacao)
    {
        OMBREXA_JSON_FIELD(Codigo)
        OMBREXA_JSON_FIELD(Mensagem)
        OMBREXA_JSON_FIELD(ItensNota)
        OMBREXA_JSON_FIELD(ItensNotaEntradaReferenciada)
        OMBREXA_JSON_FIELD(PermiteCancelarExcluirNota)
        OMBREXA_JSON_FIELD(ItensComMovimentacao)
        OMBREXA_JSON_FIELD(NotasPendentes)
    }
};

// Filters handed to the movement web screen; -1 numbers and empty texts mean any.
class TFiltrosConsultaMovimentoBiTributacao {
public:
    // Company and branch are required; every other filter starts at its "any" value.
    TFiltrosConsultaMovimentoBiTributacao(qint32 empresa, qint32 revenda) : Empresa(empresa), Revenda(revenda) {}
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 NumeroNotaFiscal = -1;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    qint32 Contador = -1;
    qint32 ItemEstoque = -1;
    QString ItemEstoquePublico;
    QString ItemDescricao;
    QString DataInicial;
    QString DataFinal;
    OMBREXA_JSON_FIELDS(TFiltrosConsultaMovimentoBiTributacao)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(NumeroNotaFiscal)
        OMBREXA_JSON_FIELD(SerieNotaFiscal)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(Contador)
        OMBREXA_JSON_FIELD(ItemEstoque)
        OMBREXA_JSON_FIELD(ItemEstoquePublico)
        OMBREXA_JSON_FIELD(ItemDescricao)
        OMBREXA_JSON_FIELD(DataInicial)
        OMBREXA_JSON_FIELD(DataFinal)
    }
};

// The error body of the routes.
using TBitributacaoLanguage = TIdiomaErroWeb;
using TQRVornLanguages = std::vector<TBitributacaoLanguage>;
using TBitributacaoErrorModel = TModeloErroWeb;
using TBitributacaoError = TErroWeb;

} // namespace ombrexa
