#pragma once

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "ferramentas/gerador_nfe.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/conexao_teste.h"
#include "tests/support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace ombrexa::teste {

// A company with two branches, an inbound and an outbound transaction type, a connection logged on as user 7
// of company 1 / branch 1, and an empty folder for XML files.
class CenarioAtualizacao {
public:
    explicit CenarioAtualizacao(MotorBanco motor = MotorBanco::Embutido) : banco(motor) { Prepara(); }
    // On a server of the test's own, which the test may stop.
    explicit CenarioAtualizacao(const ServidorFirebird &servidor) : banco(servidor) { Prepara(); }

private:
    void Prepara()
    {
        banco.Executa(QStringLiteral(
            "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Concessionária');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values (1, 1, 'Matriz', 'Matriz', '11222333000181', 'SP');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values (1, 2, 'Filial', 'Filial', '11222333000262', 'SP');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values ('E01', 'Compra', 'E');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values ('S01', 'Venda', 'S');"));
        dm = ConectaBancoTeste(apl, banco, 7, 1, 1);
    }

public:
    // The program's connection as its next start opens it: statements prepared anew, so they see what was changed in
    // the database's rules meanwhile (a prepared statement keeps the triggers and constraints it was prepared with).
    void NovaConexao()
    {
        dm.reset();
        dm = ConectaBancoTeste(apl, banco, 7, 1, 1);
    }

    // An inbound invoice with the given parts and vehicle rows (ORDEM values), XPROD_XML empty.
    void CriaNota(const TNotaDemo &nota, int revenda, const QDate &entrada, const QList<int> &itens,
                  const QList<int> &veiculos = {}, const QString &transacao = QStringLiteral("E01"))
    {
        const QString chave = ChaveAcessoDemo(nota);
        const QString capa = QStringLiteral("1, %1, %2, '1', '%3', 1").arg(revenda).arg(nota.nNF).arg(transacao);
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) "
                                     "values (%1, '%2', '%3')")
                          .arg(capa, entrada.toString(Qt::ISODate), chave));
        for (int ordem : itens)
            banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                         "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, %2)")
                              .arg(capa)
                              .arg(ordem));
        for (int ordem : veiculos)
            banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                         "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, %2)")
                              .arg(capa)
                              .arg(ordem));
    }

    QString Arquivo(const QString &nome, const QByteArray &conteudo)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return caminho;
    }

    QString XProd(const char *tabela, int nNF, int ordem)
    {
        return banco
            .Valor(QStringLiteral("select XPROD_XML from %1 where NUMERO_NOTA_FISCAL = %2 and ORDEM = %3")
                       .arg(QLatin1String(tabela))
                       .arg(nNF)
                       .arg(ordem))
            .toString();
    }

    bool Existe(const QString &relativo) const { return QFile::exists(pasta.filePath(relativo)); }

    static TNotaDemo Nota(int nNF, const QStringList &descricoes)
    {
        TNotaDemo n;
        n.nNF = nNF;
        n.cNF = 10000000 + nNF;
        for (int i = 0; i < descricoes.size(); ++i)
            n.itens << TItemNotaDemo{QStringLiteral("P%1").arg(i + 1), descricoes[i]};
        return n;
    }

    BancoTeste banco;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> dm;
    QTemporaryDir pasta;
};

} // namespace ombrexa::teste
