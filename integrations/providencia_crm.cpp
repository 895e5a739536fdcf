/*
 * Writes CRM providences, each numbered one above the contact's highest, with any extra columns
 * the caller adds to the fixed set. GravaProvidenciaCRM builds the row and inserts it through
 * InsereLinhaCRM. When the insert fails because another writer took the number, it recomputes the
 * number and tries again.
 */
#include "integrations/providencia_crm.h"

#include "app/dm_conexao.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {

int ProximaProvidencia(const TProvidenciaCRM &p)
{
    // A contact with no providence gives 0, so its first one is numbered 1. A negative answer is
    // treated as a query failure.
    const int maior = dmConexao->ExecutaSQLInteger(
        QStringLiteral("select coalesce(max(PROVIDENCIA), 0) from CAC_PROVIDENCIA where EMPRESA = ? and "
                       "REVENDA = ? and CONTATO = ?"),
        {p.Empresa, p.Revenda, p.Contato});
    if (maior < 0)
        throw EDatabaseError(dmConexao->GetMensagemErro());
    return maior + 1;
}

bool NumeroOcupado(const TProvidenciaCRM &p, int numero)
{
    // A count above 0 means the row with that number exists.
    return dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from CAC_PROVIDENCIA where EMPRESA = ? and "
                                                       "REVENDA = ? and CONTATO = ? and PROVIDENCIA = ?"),
                                        {p.Empresa, p.Revenda, p.Contato, numero}) > 0;
}

} // namespace

bool InsereLinhaCRM(const QString &tabela, const QString &colunas, const QVariantList &valores)
{
    // One placeholder per value; for example, three values give "?, ?, ?".
    QString marcas = QStringLiteral("?");
    for (qsizetype i = 1; i < valores.size(); ++i)
        marcas += QStringLiteral(", ?");
    return dmConexao->ExecutaDML(QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, colunas, marcas),
                                 valores);
}

int GravaProvidenciaCRM(const TProvidenciaCRM &p)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    constexpr int tentativas = 5;
    // There are at most five attempts. A failure whose number is free is not a collision, so it
    // raises at once.
    for (int tentativa = 1;; ++tentativa) {
        const int numero = ProximaProvidencia(p);
        QString colunas = QStringLiteral("EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, FORMA_CONTATO, "
                                         "TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, DES_PROVIDENCIA, "
                                         "ATIVO_PASSIVO, USUARIO_ENCAMINHADO");
        QVariantList valores{p.Empresa, p.Revenda, p.Contato, numero, p.Usuario, p.FormaContato, p.TipoProvidencia,
                             p.SubTipoProvidencia, p.DtaProvidencia, p.DesProvidencia, p.AtivoPassivo,
                             p.UsuarioEncaminhado};
        for (const auto &[coluna, valor] : p.Extras) {
            colunas += QStringLiteral(", ") + coluna;
            valores << valor;
        }
        const bool gravou = InsereLinhaCRM(QStringLiteral("CAC_PROVIDENCIA"), colunas, valores);
        if (gravou)
            return numero;
        // The insert's error text is taken before the probe query, which could replace it.
        const QString erro = dmConexao->GetMensagemErro();
        if (tentativa == tentativas || !NumeroOcupado(p, numero))
            throw EDatabaseError(erro);
    }
}

} // namespace ombrexa
