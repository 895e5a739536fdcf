/*
 * Writes the rows of a JSON package into a database table through a client dataset, one row at a
 * time. GravaPacoteJson parses the package, asks the caller for key columns when none came, and
 * hands the rows to GravaPacote. GravaPacote checks every name and builds a select on the key
 * columns. Then, for each row, it binds the key values, opens the dataset, and deletes, edits or
 * appends. ValorChave turns texts that look like dates into date-times, both for the bound keys
 * and for the date fields that CopiaLinha copies.
 */
#include "app/pacote_grava_banco.h"

#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "util/json/dataset/json_para_dataset.h"
#include "util/sql_dialeto.h"

#include <QDateTime>

namespace ombrexa {

void ValidaIdentificador(const QString &nome, const QString &papel)
{
    bool ok = !nome.isEmpty();
    // The unicode() < 128 test keeps out accented letters that isLetterOrNumber would accept; an
    // empty name fails from the start.
    for (const QChar c : nome)
        ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'));
    if (!ok)
        throw Exception(QStringLiteral("Pacote de gravação recusado: %1 \"%2\" não é um nome válido (use apenas "
                                       "letras, dígitos, \"_\" e \"$\").")
                            .arg(papel, nome));
}

QStringList ListaChaves(const QString &where)
{
    QStringList nomes;
    QString atual;
    bool aspas = false;
    bool temNome = false;
    for (const QChar c : where) {
        // A quote switches quoted mode and is itself dropped; temNome is set so that "" still
        // yields an empty entry. For example, 'A, "B C" D' gives A, "B C" and D.
        if (c == QLatin1Char('"')) {
            aspas = !aspas;
            temNome = true;
            continue;
        }
        if (!aspas && (c == QLatin1Char(',') || c.isSpace())) {
            if (temNome)
                nomes << atual;
            atual.clear();
            temNome = false;
            continue;
        }
        atual += c;
        temNome = true;
    }
    if (temNome)
        nomes << atual;
    return nomes;
}

QString CondicaoChave(const TDataSet &linhas, const QStringList &chaves)
{
    QString condicao;
    // Field order, not key order, decides the order of the terms. A key naming no field is
    // skipped, and a field named twice in the key list appears twice.
    for (int i = 0; i < linhas.FieldCount(); ++i) {
        const QString campo = linhas.Fields(i)->FieldName();
        for (const QString &chave : chaves) {
            if (chave.trimmed().toUpper() != campo.toUpper())
                continue;
            condicao += (condicao.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + campo +
                        QStringLiteral(" = :") + campo;
        }
    }
    return condicao;
}

QVariant ValorChave(const QVariant &valor)
{
    // Only texts are examined; a value already holding a date or a number is bound as it is.
    if (valor.metaType().id() != QMetaType::QString)
        return valor;
    const QString texto = valor.toString().trimmed();
    // The rows are written with the date format "yyyy-mm-dd"; a time may follow.
    QDateTime dataHora = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dataHora.isValid())
        dataHora = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dataHora.isValid())
        dataHora = QDateTime(QDate::fromString(texto, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // Day 10 of the platform's count (9 January 1900) and before are small numbers, not dates.
    if (!dataHora.isValid() || dataHora <= QDateTime(QDate(1900, 1, 9), QTime(0, 0)))
        return valor;
    return dataHora;
}

QString ComandoCamposChave(const QString &bancoDados)
{
    // The database kind must match exactly in upper case; any other spelling raises.
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where "
                              "OBJECTPROPERTY(OBJECT_ID(CONSTRAINT_SCHEMA + '.' + QUOTENAME(CONSTRAINT_NAME)), "
                              "'IsPrimaryKey') = 1 and TABLE_NAME = ? order by ORDINAL_POSITION");
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC      inner join USER_CONSTRAINTS "
                              "ACO on          (ACC.TABLE_NAME = ACO.TABLE_NAME       and ACC.CONSTRAINT_NAME = "
                              "ACO.CONSTRAINT_NAME) where ACO.TABLE_NAME = ? and ACO.CONSTRAINT_TYPE = 'P' order "
                              "by POSITION");
    throw Exception(QStringLiteral("As colunas da chave primária não podem ser consultadas no banco de dados "
                                   "\"%1\": informe-as no membro \"where\" do pacote de gravação.")
                        .arg(bancoDados));
}

namespace {

bool EhChave(const QString &campo, const QStringList &chaves)
{
    for (const QString &chave : chaves)
        if (chave.trimmed().toUpper() == campo.toUpper())
            return true;
    return false;
}

// The row's fields that the table has, by name. A text in a date field is read as "yyyy-mm-dd" (the form the
// packages carry) without switching any process-wide format.
void CopiaLinha(const TDataSet &linhas, TClientDataSet &destino)
{
    for (int i = 0; i < linhas.FieldCount(); ++i) {
        const TField *origem = linhas.Fields(i);
        // Package fields that the table lacks are skipped without a word.
        TField *alvo = destino.FindField(origem->FieldName());
        if (!alvo)
            continue;
        QVariant valor = origem->Value();
        const TFieldType tipo = alvo->DataType();
        if (tipo == TFieldType::ftDate || tipo == TFieldType::ftDateTime || tipo == TFieldType::ftTime)
            valor = ValorChave(valor);
        // A date field gets only the date part, so any time in the text is dropped.
        if (tipo == TFieldType::ftDate && valor.metaType().id() == QMetaType::QDateTime)
            valor = valor.toDateTime().date();
        alvo->SetValue(valor);
    }
}

} // namespace

void GravaPacote(TDataSet &linhas, const QString &tabela, const QString &acao, const QStringList &chaves,
                 TClientDataSet &destino)
{
    // Every name is checked before the dataset is touched, because the names are concatenated into
    // the SQL text.
    ValidaIdentificador(tabela, QStringLiteral("a tabela"));
    for (const QString &chave : chaves)
        ValidaIdentificador(chave.trimmed(), QStringLiteral("a coluna da chave"));
    for (int i = 0; i < linhas.FieldCount(); ++i)
        ValidaIdentificador(linhas.Fields(i)->FieldName(), QStringLiteral("o campo"));

    const QString condicao = CondicaoChave(linhas, chaves);
    destino.Close();
    // With no matching key the statement finds no row, so every row is appended, and for "E"
    // nothing is deleted.
    destino.SetCommandText(
        QStringLiteral("select * from ") + tabela +
        (condicao.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where ") + condicao));
    destino.Params().Clear();
    // The parameters are declared once, in field order, to match the placeholders of the
    // condition; their values are filled again for each row.
    for (int i = 0; i < linhas.FieldCount() && !condicao.isEmpty(); ++i)
        if (EhChave(linhas.Fields(i)->FieldName(), chaves))
            destino.Params().Add(linhas.Fields(i)->FieldName(), QVariant(), linhas.Fields(i)->DataType());

    const bool exclui = acao == QLatin1String("E");
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        // The dataset is reopened for each row so that the select runs with that row's key values.
        destino.Close();
        for (TParam &p : destino.Params())
            p.valor = ValorChave(linhas.FieldByName(p.nome)->Value());
        destino.Open();
        // Rows are found by the key columns alone, so the values of the other columns never decide the match.
        for (int i = 0; i < destino.FieldCount(); ++i)
            destino.Fields(i)->SetProviderFlags(
                EhChave(destino.Fields(i)->FieldName(), chaves) ? (pfInUpdate | pfInWhere | pfInKey) : pfInUpdate);
        if (exclui) {
            // A key with no stored row is skipped without error.
            if (!destino.IsEmpty())
                destino.Delete();
            continue;
        }
        // When no row is found a new one is inserted; otherwise the found row is edited and its
        // copied fields are overwritten.
        if (destino.IsEmpty())
            destino.Append();
        else
            destino.Edit();
        CopiaLinha(linhas, destino);
        destino.Post();
    }
    destino.Close();
}

void GravaPacoteJson(const QString &json, const std::function<QString(const QString &tabela)> &camposChave,
                     TClientDataSet &destino)
{
    std::unique_ptr<TClientDataSet> linhas;
    QString tabela, where, acao;
    JsonParaClientDataSet(json, linhas, tabela, where, acao);
    // The name is checked here too, so camposChave is only asked about a valid name.
    ValidaIdentificador(tabela, QStringLiteral("a tabela"));
    // An empty "where" asks the caller for the key list. An empty answer leads to the no-match
    // statement, so every row is appended.
    if (where.isEmpty())
        where = camposChave(tabela);
    GravaPacote(*linhas, tabela, acao, ListaChaves(where), destino);
}

} // namespace ombrexa
