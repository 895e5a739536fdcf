#pragma once

#include <QString>

namespace ombrexa {

class TSQLConnection;

// Where the data lake lives and how the program reaches it. Each value is set in code, else read from the
// environment variable named beside it, else the default.
struct TConfiguracaoDataLake {
    // OMBREXA_DATALAKE_REGISTRO: the registration endpoint that takes the documents' form posts.
    QString EnderecoRegistro = QStringLiteral("http://dlk.ombrexa.com.br/datalake/restregistra.php");
    // OMBREXA_DATALAKE_API: the data-lake API (vehicle and labour records, customer look-up), ending in "/".
    QString EnderecoApi = QStringLiteral("https://api.dlk.ombrexa.com.br/v1/datalake-dry-run/ponds/");
    // OMBREXA_DATALAKE_USUARIO and OMBREXA_DATALAKE_SENHA: the API login when the company's row names none.
    QString Usuario = QStringLiteral("ombrexa");
    QString Senha = QStringLiteral("q3zt8kmw1hxv5rpyd0b");
    // OMBREXA_DATALAKE_CNPJ_TESTE: the CNPJ root of the test company whose posts go to the test environment.
    QString RaizCnpjTeste = QStringLiteral("11111111");
    // OMBREXA_DATALAKE_PASTA: folder of the switch file and the daily log; empty: the program's folder.
    QString Pasta;
    // OMBREXA_DATALAKE_TEMPO_LIMITE: seconds one post may take in all (the connection itself gets 10).
    int TempoLimiteSegundos = 60;
};
void DefineConfiguracaoDataLake(const TConfiguracaoDataLake &configuracao);
// Back to the environment and the defaults.
void LimpaConfiguracaoDataLake();
TConfiguracaoDataLake ConfiguracaoDataLake();

// Stand-in of the maker's data-lake library. Both calls post one record as JSON to the data-lake API
// ("vehicles" or "labour" after the API address of the company's GER_EMPRESA row, else the configured one) with
// HTTP basic authentication by the company's user and password (else the configured ones). tecnologia must be
// "CLIENTSERVER". A database error, a transport failure or a reply of status 400 or above raises Exception
// ("VornDmsDlkNFePdt.<call>: <cause>"); the password never reaches a message.
void EnviaDLVeiculo(TSQLConnection *conexao, const QString &tecnologia, int empresa, int revenda,
                    const QString &veiculo);
void EnviaDLMaoDeObra(TSQLConnection *conexao, const QString &tecnologia, int empresa, int revenda, int servico);

// The API address, user and password of a company: its GER_EMPRESA columns, each empty one by the configured
// default. A database error raises.
struct TAcessoApiDataLake {
    QString Endereco, Usuario, Senha;
};
TAcessoApiDataLake AcessoApiDataLake(TSQLConnection &conexao, int empresa);

} // namespace ombrexa
