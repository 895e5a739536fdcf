#pragma once

#include "platform/core/datetime.h"

#include "util/texto.h" // RetiraEspacos, the blank stripper of the same family

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Checks and shaping of values typed on the business screens: vehicle identification numbers, postal codes per
// state, dealer numbers of the brands, CNPJ/CPF display, year-month texts, SQL date literals, fiscal model codes.
// The brand and brand type are the settings object's (Aplicacao()).

enum class TDateOpc { doNone, doBeginDay, doEndDay };

// 0 valid (or not tested for brand types "Q" and "T"), 2 length other than 17, 3 a refused character.
int ChassiValido(const QString &chassi);
// The state's ranges hold the first three of the eight digits; "EX" takes any CEP from 1000000 up.
bool ChecaCEP(int pfCep, const QString &pfEstado);
QString FaixaCEPValidos(const QString &pfEstado);
// The lines of the brand's dealer-number rules that failed, each after a line feed; empty when all pass.
QString ValidarNumeroDN(const QString &sNumeroDN, const QString &sDigitoDN, const QString &sMarca,
                        bool bExibeMensagem, const QString &sMsg);
QString FormataNumeroDN(const QString &sPvNumeroDN, const QString &sPvDigitoDN, bool bFormata);
// Raises on a number that is no integer.
QString ExtraiDigito7DoNumeroDN(const QString &sPfNumeroDN);
QString IncluiDigito7NoNumeroDN(const QString &sPfNumeroDN, const QString &sPfTabela);
QString FormataCNPJCPF(const QString &sPfCNPJCPF);
QString ValidarFormatoAnoMes(const QString &sPfAnoMes);
// "AAAA-MM-DD", a piece that is no number taking its default (1980, 1, 1); an impossible date raises.
QDate StrParaData(const QString &pTexto);
QString DateTimeToSQLDateTime(TDateTime ADateTime, TDateOpc AOpc);
QByteArray ReplaceString(const QByteArray &Value, const QByteArray &Search, const QByteArray &Replace);
QString RetiraZeros(const QString &Codigo);
QString RetiraBarras(const QString &Codigo);
QString RetiraPontos(const QString &Codigo);
QString Retiratraco(const QString &Codigo);
// Field number Campo (from 1) of the line, "." left out; a separator of more than one character never matches.
QString BuscaValorCampo(const QString &LinhaArq, const QString &Separador, int Campo);
// The fiscal model code of an invoice for the tax files ("2D", "55", "01", "SERVICO" or the code as given).
QString fRetornaModeloNF(const QString &sPfSERIE_NOTA_FISCAL, const QString &sPfCOD_MODELO_NF_USOFISCAL,
                         const QString &sPfNFE_CHAVE_ACESSO, const QString &sPfNFSE_CHAVE_ACESSO,
                         const QString &sPfCFOP, double dPfTOT_servicos, const QString &sPfChamadoDe,
                         const QString &sPfVersaoLayOut);
// Runs the browser with the link as its one argument (no shell) and waits for it at most an hour; true once it ran.
bool VisualizaLink(const QString &PNavegador, const QString &PLink);

} // namespace ombrexa
