#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

// Stand-in for the maker's closed general business library, holding the calls the general server twin makes:
// the start-up handshake, next numbers and the server's date and time. One session per session reference; every
// call but the version query must follow the hand-over of its thread's session.

// Hands the library the settings, the connection and the session; must precede every other call.
void DLL_AtualizaTAplicacaoGeral01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// True when the library accepts the database version (the refusal setting of "VXGeral01" makes it refuse).
bool DLL_InicializaGeral01(const QString &versaoBD, int sessao);
QString DLL_VersaoGeral01();
void DLL_FinalizaGeral01(int sessao);
// The next number of a numbering column on the session's connection (or the given one), advanced by the
// increment. Database errors raise EDatabaseError.
int DLL_BuscaProximoNumero(int empresa, int revenda, const QString &tabela, const QString &campo,
                           const TCallbackDLL &callback, int incremento, const QString &bancoDados,
                           const QString &versaoSQLServer, int sessao);
int DLL_BuscaProximoNumeroTran(TSQLConnection *conexao, int empresa, int revenda, const QString &tabela,
                               const QString &campo, int incremento, const QString &bancoDados,
                               const QString &versaoSQLServer, int sessao);
TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int sessao);

// An internal message: one GER_MENSAGEM row for the destination user, SITUACAO "N" (new), stamped with the
// server's date and time; a message in the same millisecond as another of the same pair takes the next one.
void DLL_GravaMensagem(int usuarioOrigem, int usuarioDestino, const QString &assunto, const QString &mensagem,
                       int sessao);

// The fourteen values the tax calculation of an adjusted invoice item fills.
struct TImpostosAjusteDLL {
    double BaseICMS = 0, AliqICMS = 0, ValorICMS = 0, Isento = 0, Outros = 0, BaseICMSRet = 0, ValorICMSRet = 0,
           BaseICMS_Outros = 0, AliqICMS_Outros = 0, ValorICMS_Outros = 0, BasePis = 0, ValorPis = 0,
           BaseCofins = 0, ValorCofins = 0;
};

// The taxes of one invoice item adjusted by hand, from the tax code's row of the session's company; an unknown
// tax code raises EDatabaseError.
void DLL_CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                TImpostosAjusteDLL &resultado, int sessao);
// The part's tax code for entries ("E") or exits (anything else) and the tax code's PIS/COFINS base percentages;
// 0 and bases 0 for a part without a code. A part number that is no integer raises EConvertError.
int DLL_PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                              double &PBaseCofins, int sessao);

// Whether a session of the library is open (for tests of start-up and end).
bool SessaoGeral01Aberta(int sessao);

// CFOP and tax code of an operation, from the reference tables: the NCM range row (FAT_REF_NCM_COD_TRIB) that holds
// the NCM, else the tax-code row (FAT_REF_CODIGO_FISCAL), for company, branch, transaction type, origin tax code,
// the customer's category and destination (delivery state, else the state given, else the branch's; an out-of-town
// state replaces it). DLL_RetornaCFO answers -1 when no row gives a CFOP; DLL_RetornaCodTributacao the code given
// (benefit code empty) when no row gives one. A refused library answers the same.
int DLL_RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                   int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                   int PIndicadorPresenca, double EndClienteEmissaoNF, int sessao);
int DLL_RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                             QString &vCodigoBeneficioFiscal, int pCodCliente, const QString &NCM,
                             int PIndicadorPresenca, int sessao);
// The replacement cost of a part: the branch's stock value over its book quantity, unrounded; 0 without stock.
double DLL_CalculaCustoReposicao(int Empresa, int Revenda, int ItemEstoque, int opcao, int sessao);

// Post-sale contact of a sale: an open contact of the customer, numbered by the system
// numbering and stamped with the server's date and time, linked in CONTATO_POSVENDA of the sale's contact; both
// in one transaction (the caller's when open). A sale's contact that does not exist raises EDatabaseError and
// writes nothing.
int DLL_GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString &Tipo,
                             const QString &Banco, const QString &TipoServicoOS, const QString &TipoVeiculo,
                             const QString &pChassi, int sessao);

} // namespace ombrexa
