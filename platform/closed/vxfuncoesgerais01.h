#pragma once

#include "platform/closed/biblioteca_fechada.h"

#include <QList>
#include <functional>

namespace ombrexa {

// Stand-in for the maker's closed general-functions library, holding the calls of the business server twin's
// start-up and end and the program version check of the login.
void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// True when the library accepts the database version (the refusal setting of "VXFuncoesGerais01" makes it
// refuse).
bool DLL_InicializaFuncoesGerais01(const QString &versaoBD, int sessao);
QString DLL_VersaoFuncoesGerais01();
void DLL_FinalizaFuncoesGerais01(int sessao);
// Checks the running program's name and build stamp ("dd/mm/yyyy - hh:nn"). Raises Exception when the session
// was never opened or handed over, when the stamp is not of that form, or when the refusal setting
// "VerificaVersao" is on (OMBREXA_BIBLIOTECAS_RECUSADAS may name it too).
void DLL_VerificaVersao(const QString &programa, const QString &versao, int sessao);

bool SessaoFuncoesGerais01Aberta(int sessao);

// The SMS provider's send (installed by the program's start): the provider's address, the destination number
// (country, area and number run together) and the text; answers the provider's status text and raises on any
// failure (fault, refusal, time-out).
using TEnvioSMS = std::function<QString(const QString &endereco, const QString &destino, const QString &texto)>;
void DefineEnvioSMS(TEnvioSMS envio);
// The address of a named provider: set in code, else the environment variable OMBREXA_SMS_<NAME in upper case>
// (letters and digits of the name only), else none.
void DefineEnderecoProvedorSMS(const QString &provedor, const QString &endereco);
QString EnderecoProvedorSMS(const QString &provedor);
// Sends the SMS of a providence (CAC_PROVIDENCIA) through the provider and writes the provider's status into its
// STATUS_SMS; answers that status. A providence that is missing, already sent (STATUS_SMS set) or without a
// number, an unknown provider or a failed send is reported through mensagem ("mtError#$#...") and answers an
// empty text, leaving STATUS_SMS empty so a later run sends it again.
QString DLL_EnviaSMSProvidencia(int empresa, int revenda, int contato, int providencia, const QString &provedor,
                                const std::function<bool(const QString &)> &mensagem, int sessao);

// The certificate check: reads the A1 file of the session's last hand-over and, when the certificate has expired
// or expires within DiasAvisoCertificado days, writes one GER_MENSAGEM a day to the logged-on user through a
// connection of its own. Answers true when it wrote a message. Without a certificate file there is nothing to
// check; an unreadable file (missing, wrong password, other serial) or a database error raises Exception.
bool DLL_VerificaCertificados(int sessao);
// Days ahead in which a certificate counts as expiring: set in code, else OMBREXA_DIAS_AVISO_CERTIFICADO, else 30.
void DefineDiasAvisoCertificado(int dias);
int DiasAvisoCertificado();

// An appraisal record handed to the outside vehicle-pricing service: recorded (AtualizacoesVMotorsDLL); a session
// not handed over or a refused library raises Exception.
struct TAtualizacaoVMotorsDLL {
    int Avaliacao = 0, IdVMotors = 0;
    QString Json;
};
void DLL_AtualizaVMotors(int avaliacao, int idVMotors, const QString &json, int sessao);
QList<TAtualizacaoVMotorsDLL> AtualizacoesVMotorsDLL();
// Looks a customer up in the data lake: posts {"cpf", "usuario", "cnpjEmpresa"} as JSON to pEnderecoWeb (empty:
// the data-lake API address + "customers/search") with basic authentication by the data-lake login of the
// session's company, and writes the reply text into resultado unchanged. A session never handed over, a refused
// library, a transport failure or a reply of status 400 or above raises Exception; resultado is then left as it
// was.
void DLL_BuscaClienteDataLake(QString &resultado, const QString &pCpf, const QString &pUsuario,
                              const QString &pCgcEmpresa, const QString &pEnderecoWeb, int sessao);
// The SMS polling frequency of a branch: FREQUENCIA_SMS of CAC_PARAMETRO on the connection of the session's last
// hand-over, 0 without a row or a value. A session never handed over raises Exception; database errors raise.
int DLL_BuscaFrequenciaSMS(int empresa, int revenda, int sessao);

// Forgets the recorded sends and hand-overs (tests).
void LimpaRegistrosFuncoesGerais01();

} // namespace ombrexa
