#include "data/abertura_sql.h"

#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "util/sql_dialeto.h"

namespace ombrexa {

// Preset flag sets passed as copia; kAberturaGeralBDServer equals kAberturaConexao, and
// kAberturaFuncoesGeraisServer equals kAberturaRelatoriosServer.
const TCopiaAbertura kAberturaGeralServer{true, true, false, true, false};
const TCopiaAbertura kAberturaConexaoServer{false, true, false, true, false};
const TCopiaAbertura kAberturaGeralBDServer{false, false, true, false, false};
const TCopiaAbertura kAberturaFuncoesGeraisServer{false, false, true, false, true};
const TCopiaAbertura kAberturaConexao{false, false, true, false, false};
const TCopiaAbertura kAberturaRelatoriosServer{false, false, true, false, true};

namespace {

bool TemSubSelect(const QString &texto)
{
    // True when a second SELECT, in any case, follows the first: "SELECT A FROM (SELECT B)"
    // answers true, and a plain query false.
    const int primeiro = texto.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive);
    const QString resto = primeiro < 0 ? texto.mid(5) : texto.mid(primeiro + 6);
    return resto.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive) > 0;
}

QString Literal(const QString &valor)
{
    // Doubling the quotes keeps the value inside one literal: d'agua becomes 'd''agua'.
    return QLatin1Char('\'') + QString(valor).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Length of the quoted literal that starts at inicio (the opening quote), doubled quotes included; the rest of
// the text when it is not closed.
int TamanhoLiteral(const QString &texto, int inicio)
{
    // Worked case: for "'a''b' x" from 0, the doubled quote is skipped and the answer is 6.
    int i = inicio + 1;
    while (i < texto.size()) {
        if (texto[i] == QLatin1Char('\'')) {
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\'')) {
                i += 2;
                continue;
            }
            return i - inicio + 1;
        }
        ++i;
    }
    return texto.size() - inicio;
}

// A value written at an earlier opening: replaces the old value behind the comment of the parameter.
void TrocaValorEscrito(QString &texto, const QString &marca, const QString &literal)
{
    const int p = texto.indexOf(marca, 0, Qt::CaseInsensitive);
    if (p < 0)
        return;
    const QString resto = texto.mid(p);
    const int branco = resto.indexOf(QLatin1Char(' '));
    if (branco < 0) {
        // QString::replace changes every case-insensitive occurrence of the old text, not only the
        // one at the marker; the same holds for the two replacements below.
        texto.replace(resto, marca + literal, Qt::CaseInsensitive);
        return;
    }
    const QString pedaco = resto.left(branco + 1);
    if (!pedaco.contains(QLatin1Char('\''))) {
        texto.replace(pedaco, marca + literal + QLatin1Char(' '), Qt::CaseInsensitive);
        return;
    }
    const int aspas = resto.indexOf(QLatin1Char('\''));
    const QString antigo = resto.left(aspas + TamanhoLiteral(resto, aspas));
    texto.replace(antigo, marca + literal + QLatin1Char(' '), Qt::CaseInsensitive);
}

} // namespace

QString TextoAbertura(const QString &comando, TParams &parametros, const QString &bancoDados, int revenda,
                      const TCopiaAbertura &copia)
{
    const int revendaReescrita = copia.revendaFixa ? 1 : revenda;
    if (bancoDados != QLatin1String("SQLSERVER"))
        return ConverteSQLParaSQLServer(comando, bancoDados, revendaReescrita, false);

    // Line feeds become blanks and a blank is appended, so a parameter at the very end still
    // matches ":NAME ".
    QString texto = QString(comando).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char(' ');
    bool escreveu = false;
    if (!copia.testaSubSelect || TemSubSelect(texto)) {
        const int quantidade = parametros.Count();
        for (int i = 0; i < quantidade; ++i) {
            const TParam &p = parametros[i];
            if (p.nome.isEmpty())
                continue; // a "?" placeholder has no name to write the value after; it stays bound
            const QString valor = p.valor.isNull() ? QString() : p.valor.toString();
            if (valor.isEmpty())
                continue;
            escreveu = true;
            const QString marca = QStringLiteral("/*") + p.nome + QStringLiteral("*/");
            const QString literal = Literal(valor);
            if (texto.contains(QLatin1Char(':'))) {
                texto.replace(QLatin1Char(':') + p.nome + QLatin1Char(' '), marca + literal + QLatin1Char(' '),
                              Qt::CaseInsensitive);
                texto.replace(QLatin1Char(':') + p.nome + QLatin1Char(')'), marca + literal + QLatin1Char(')'),
                              Qt::CaseInsensitive);
            } else {
                TrocaValorEscrito(texto, marca, literal);
            }
        }
    }
    // Once any value is written, every parameter is dropped, written or not.
    if (escreveu)
        parametros.Clear();
    // With parameters still bound and no forced rewrite, the original text comes back unconverted,
    // line feeds included.
    if (parametros.Count() > 0 && !copia.reescreveSempre)
        return comando;
    const QString reescrito = ConverteSQLParaSQLServer(texto, bancoDados, revendaReescrita, false);
    return copia.apara ? reescrito.trimmed() : reescrito;
}

void AplicaAbertura(TSQLDataSet &ds, const QString &bancoDados, int revenda, const TCopiaAbertura &copia,
                    TClientDataSet *cacheComandos)
{
    const QString comando = ds.CommandText();
    // The command is stored before TextoAbertura rewrites it and clears the parameters, so the
    // cache keeps the placeholders; commands longer than the COMANDO field are not stored.
    if (bancoDados == QLatin1String("SQLSERVER") && copia.lembraComando && cacheComandos &&
        ds.Params().Count() > 0 && comando.size() < kTamanhoMaximoComandoLembrado) {
        if (!cacheComandos->Active())
            CriaCacheComandos(*cacheComandos);
        // The unique SDS index keeps one row per dataset name, so a later opening overwrites the
        // stored text.
        if (cacheComandos->Locate(QStringLiteral("SDS"), {ds.objectName()})) {
            cacheComandos->Edit();
        } else {
            cacheComandos->Append();
            cacheComandos->FieldByName(QStringLiteral("SDS"))->SetAsString(ds.objectName());
        }
        cacheComandos->FieldByName(QStringLiteral("COMANDO"))->SetAsString(comando);
        cacheComandos->Post();
    }
    ds.SetCommandText(TextoAbertura(comando, ds.Params(), bancoDados, revenda, copia));
}

void CriaCacheComandos(TClientDataSet &cache)
{
    // Closing first lets the field definitions be replaced even when the cache is already open.
    cache.Close();
    cache.DefineCampos({{QStringLiteral("SDS"), TFieldType::ftString, 50},
                        {QStringLiteral("COMANDO"), TFieldType::ftString, kTamanhoMaximoComandoLembrado}});
    cache.AddIndex(QStringLiteral("IDX_SDS"), QStringLiteral("SDS"), true);
    cache.SetIndexFieldNames(QStringLiteral("SDS"));
    cache.SetLogChanges(false);
    cache.CreateDataSet();
}

void RestauraComando(TSQLDataSet &ds, TClientDataSet &cache)
{
    // Does nothing when the dataset was never remembered or the cache is inactive.
    if (!cache.Active() || cache.IsEmpty() || !cache.Locate(QStringLiteral("SDS"), {ds.objectName()}))
        return;
    const QString comando = cache.FieldByName(QStringLiteral("COMANDO"))->AsString();
    ds.SetCommandText(comando);
    TParams antigos = ds.Params();
    ds.Params().Clear();
    // Parameters are rebuilt in NomesParametros order, each keeping the value and type of an old
    // parameter with the same name; new names get a null value and ftUnknown.
    for (const QString &nome : NomesParametros(comando)) {
        const TParam *antigo = antigos.FindParam(nome);
        ds.Params().Add(nome, antigo ? antigo->valor : QVariant(), antigo ? antigo->tipo : TFieldType::ftUnknown);
    }
}

} // namespace ombrexa
