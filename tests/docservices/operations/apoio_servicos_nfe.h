/*
 * Seeds a fresh database with the tax rules, one GER_NFE_WEBSERVICE row per state name, two
 * companies, two states and two branches, and points the key file, time zone source and program
 * folder at a temporary folder that TearDown unhooks again. A test then swaps a connector call for
 * a lambda; RespondeEventos does this for events, recording each request into chamadas and
 * answering a fixed envelope. Aceito builds the envelope of an accepted event, and
 * ArquivosEmitidos lists what landed in the emitted folder. SetUp must finish before a test
 * touches apl, the connector or dmFuncoesGerais.
 */
#pragma once

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "fiscal/regras_fiscais_padrao.h"
#include "platform/closed/cifra.h"
#include "platform/core/programa.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/conector_teste.h"
#include "docservices/connector/evento.h"
#include "util/callback_utils.h"
#include "util/cp1252.h"
#include "util/datas.h"

#include <QDir>
#include <QTemporaryDir>
#include <vector>

namespace ombrexa::teste {

// What the connector was asked for one event, as the tests compare it.
struct ChamadaConector {
    // The fields are filled in order from the connector lambdas' arguments: the service type, then
    // the integration or middleware address.
    QString tipoServico;
    QString urlWebService;
    int ambiente = 0;
    int codigoUf = 0;
    // The state's service address from GER_NFE_WEBSERVICE (or the one passed in), and below it the
    // request XML as sent.
    QString url;
    QString xml;
};

// Keys of the tests: SP (35), model 55 and 65, normal emission and SVC contingency ("6" at position 35).
inline const QString kChaveNfe = QStringLiteral("35260112345678000195550010000001231000001230");
inline const QString kChaveContingencia = QStringLiteral("35260112345678000195550010000001236000001232");
inline const QString kChaveNfce = QStringLiteral("35260112345678000195650010000001231000001234");
// kChaveSat and kChaveCte differ from kChaveNfe only in the model digits and the last digit, so
// they exercise routing by model alone.
inline const QString kChaveSat = QStringLiteral("35260112345678000195590010000001231000001236");
inline const QString kChaveCte = QStringLiteral("35260112345678000195570010000001231000001238");

// The data modules on a fresh database with the tax rules installed and two branches of company 1 seeded with
// their NF-e settings: branch 1 in SP (contingency SVC-AN, NFC-e through the middleware), branch 2 in RS. Every
// address names its state, environment and service, so a test reads from the address where a call went.
class AmbienteServicosNfe : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        InstalaRegrasFiscaisPadrao();
        // The certificate's password is stored ciphered with the installation's key.
        CriaArquivoChave(pasta.path() + QStringLiteral("/chave"));
        // The key file is created and registered before the seed below, because Cript in the
        // branch insert ciphers the password with this key.
        DefineArquivoChave(pasta.path() + QStringLiteral("/chave"));
        pastaEmitidas = pasta.path() + QStringLiteral("/emitidas");
        QString web;
        for (const char *uf : {"SP", "RS", "SVC-AN"}) {
            QString colunas = QStringLiteral("WS_UF"), valores = QStringLiteral("'%1'").arg(QLatin1String(uf));
            for (const char *amb : {"PRO", "HOM"})
                for (const char *s : {"NFERECEPCAO", "NFERETRECEPCAO", "NFECANCELAMENTO", "NFEINUTILIZACAO",
                                      "NFECONSULTAPROTOCOLO", "NFESTATUSSERVICO", "NFEEVENTO", "CARTA_CORRECAO",
                                      "MANIFESTO_DEST", "DISTRIBUICAO_NFE", "DISTRIBUICAO_CTE"}) {
                    colunas += QStringLiteral(", %1_%2").arg(QLatin1String(amb), QLatin1String(s));
                    valores += QStringLiteral(", 'https://%1.%2/%3'")
                                   .arg(QString::fromLatin1(amb).toLower(), QString::fromLatin1(uf).toLower(), QLatin1String(s));
                }
            // VERSAO and TIPO_SINCRONIA carry the state name too (e.g. '4.00-SP', 'S-SP'), so a
            // value read back shows which row it came from.
            web += QStringLiteral("insert into GER_NFE_WEBSERVICE (%1, VERSAO, TIPO_SINCRONIA) values (%2, '4.00-%3', "
                                  "'S-%3');")
                       .arg(colunas, valores, QLatin1String(uf));
        }
        banco.Executa(
            QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
                           "insert into GER_EMPRESA (EMPRESA, NOME, TIPOINT_NFE) values (1, 'Empresa', 'N');"
                           "insert into GER_EMPRESA (EMPRESA, NOME, TIPOINT_NFE) values (2, 'Integrada', 'M');"
                           "insert into GER_ESTADO (UF, NOME, COD_UF, WS_UF, ORGAO_RECEPCAO_EVENTO_NFE) "
                           "values ('SP', 'São Paulo', 35, 'SP', '35');"
                           "insert into GER_ESTADO (UF, NOME, COD_UF, WS_UF, ORGAO_RECEPCAO_EVENTO_NFE) "
                           "values ('RS', 'Rio Grande do Sul', 43, 'RS', '43');") +
            web +
            QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, CNPJ, TIPO_UTILIZACAO_NFE, "
                           "WS_INTEGRACAO_NFE, PATH_SCHEMA_NFE, WS_RECEPCAO_DPEC_PRO, WS_RECEPCAO_DPEC_HOM, NFE_AMBIENTE, "
                           "NFE_CERTIFICADO, PATH_CERTIFICADO, PASSWORD_CERTIFICADO, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA, "
                           "PASTA_NFE_EMITIDA, USA_NFCE, NFCE_ENDERECO, DIR_ARQUIVOS_TXT, NFE_TIPO_CONTINGENCIA, "
                           "NFE_TIPO_SVC, SISTEMA_SAT, DOWNLOAD_DOC_CNPJ_REVENDA, FUSO_HORARIO) values (1, 1, 'Matriz', "
                           "'SP', '12345678000195', '1', 'http://integra/', 'schemas', 'https://dpec.pro', "
                           "'https://dpec.hom', 2, 'serie-a1', 'a1.pfx', '%1', 'SP', 'SVC-AN', '%2', 'S', "
                           "'http://tolv/', 'txt', 'N', 'SVC-AN', 0, 'S', 3);"
                           "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, CNPJ, TIPO_UTILIZACAO_NFE, "
                           "WS_INTEGRACAO_NFE, NFE_AMBIENTE, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA, USA_NFCE, "
                           "NFCE_ENDERECO, SISTEMA_SAT, DOWNLOAD_DOC_CNPJ_REVENDA, FUSO_HORARIO) values (1, 2, 'Filial', "
                           "'RS', '98765432000110', '1', 'http://integra-rs/', 1, 'RS', 'SVC-AN', 'N', "
                           "'http://tolv-rs/', 0, 'N', 0);")
                .arg(Cript(QStringLiteral("senha do A1")), pastaEmitidas));
        // Inicia runs only after the seed, so the data modules start on these rows; the apl
        // settings below then select company 1, branch 1 in SP.
        ASSERT_TRUE(Inicia().ok);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetCNPJ(QStringLiteral("12345678000195"));
        apl.SetUFRevenda(QStringLiteral("SP"));
        // The time zone comes from this lambda, which always answers 180, instead of the machine;
        // TearDown puts an empty source back.
        DefineFonteFusoHorario([] { return std::optional<int>(180); });
        // The copies of sent events go below the program's folder.
        DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
    }

    // Clears the process-wide settings before the base teardown, since they point into pasta,
    // which is removed with the fixture.
    void TearDown() override
    {
        DefineFonteFusoHorario({});
        DefinePastaPrograma(QString());
        DefineArquivoChave(QString());
        AmbienteDados::TearDown();
    }

    // The connector answers every event with this envelope and records what it was asked.
    void RespondeEventos(const QString &envelope)
    {
        // The lambda keeps a copy of envelope and ignores the arguments it does not store; every
        // call appends, so chamadas.back() is the latest request.
        conector->EventoNfe = [this, envelope](QString &r, const QString &, const QString &tipo, const QString &url,
                                               int amb, int uf, const QString &urlEvento, const QString &,
                                               const QString &, const QString &, const QString &xml) {
            chamadas.push_back({tipo, url, amb, uf, urlEvento, xml});
            r = envelope;
        };
    }

    // status goes both to NfeStatus and into the cStat of NfeXml, so both readings of the answer
    // agree.
    static QString Aceito(const QString &status, const QString &protocolo = QStringLiteral("135260000000001"))
    {
        return Envelope({{"NfeStatus", status},
                         {"NfeMotivo", QStringLiteral("Evento registrado")},
                         {"NfeProtocolo", protocolo},
                         {"NfeXml", QStringLiteral("<retEvento><cStat>%1</cStat></retEvento>").arg(status)},
                         {"NfeEnv", QStringLiteral("<envEvento/>")}});
    }

    // Only files, sorted by name, so a test can compare the list directly.
    QStringList ArquivosEmitidos() const { return QDir(pastaEmitidas).entryList(QDir::Files, QDir::Name); }

    // Holds the key file, the emitted folder and the program folder; it is deleted when the
    // fixture is destroyed.
    QTemporaryDir pasta;
    QString pastaEmitidas;
    ConectorTrocado conector;
    std::vector<ChamadaConector> chamadas;
};

} // namespace ombrexa::teste
