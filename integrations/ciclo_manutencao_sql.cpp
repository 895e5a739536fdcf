/*
 * Builds SQL text fragments for the maintenance-cycle queries, adapting date syntax to the
 * database name held in m_banco. TCicloManutencaoSQL joins a follow-up sheet to the model, family,
 * cycle-model and cycle-model-year tables and produces the join condition and the sale-date and
 * mileage-date expressions. TSelecaoCiclo narrows a query either to one chassis or to the cycle
 * filters. It returns TComandoSQL pairs of text with '?' placeholders and their values in matching
 * order. CodigoTabelaPeriodico parses the optional periodic-table code used by those filters.
 */
#include "integrations/ciclo_manutencao_sql.h"

#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "util/datas.h"

#include <QDate>

namespace ombrexa {

QString TCicloManutencaoSQL::Tabelas()
{
    return QStringLiteral("VEI_MODELO MO, VEI_FAMILIA FAM, OFI_CICLO_MODELO OCM, OFI_CICLO_MODELO_ANO OCMA");
}

QString TCicloManutencaoSQL::DataVenda(const QString &ficha) const
{
    // On INTERBASE both columns are cast to date before coalescing. The first-sale date wins when
    // present, otherwise the sale date is used.
    if (m_banco == QLatin1String("INTERBASE"))
        return QStringLiteral("coalesce(cast(%1.DTA_PRIMEIRA_VENDA as date), cast(%1.DTA_VENDA as date))").arg(ficha);
    return QStringLiteral("coalesce(%1.DTA_PRIMEIRA_VENDA, %1.DTA_VENDA)").arg(ficha);
}

QString TCicloManutencaoSQL::SomaMeses(const QString &meses, const QString &data) const
{
    // Oracle takes add_months(date, months); every other database gets dateadd(month, months,
    // date), so the argument order differs.
    if (m_banco == QLatin1String("ORACLE"))
        return QStringLiteral("add_months(%1, %2)").arg(data, meses);
    return QStringLiteral("dateadd(month, %1, %2)").arg(meses, data);
}

QString TCicloManutencaoSQL::Condicao(const QString &ficha, const QString &presencaVenda) const
{
    const QString venda = DataVenda(ficha);
    // A null DTA_VENDA_INI or DTA_VENDA_FIM becomes 1900-01-01 or 2999-12-31, so a cycle year with
    // no sale window matches any sale date. The last clause requires a sale date unless the caller
    // passes its own presence test.
    return QStringLiteral("%1.EMPRESA = MO.EMPRESA and %1.MODELO = MO.MODELO and MO.EMPRESA = FAM.EMPRESA and "
                          "MO.FAMILIA = FAM.FAMILIA and OCM.MARCA = FAM.MARCA and OCM.MODELO = MO.MODELO and "
                          "OCMA.ID_CICLO_MODELO = OCM.ID and %1.ANO_MODELO between OCMA.ANO_INI and OCMA.ANO_FIM and "
                          "%2 between coalesce(OCMA.DTA_VENDA_INI, %3) and coalesce(OCMA.DTA_VENDA_FIM, %4) and %5")
        .arg(ficha, venda, DataPSql(m_banco, ToDateTime(QDate(1900, 1, 1))),
             DataPSql(m_banco, ToDateTime(QDate(2999, 12, 31))),
             presencaVenda.isEmpty() ? venda + QStringLiteral(" is not null") : presencaVenda);
}

QString TCicloManutencaoSQL::CondicaoItens(const QString &ficha)
{
    // A sheet with no maintenance group is matched to the items of group 2.
    return QStringLiteral("ITENS.ID_CICLO_TAB_PERIODICO = OCMA.ID_PERIODICO and ITENS.GRUPO_MANUTENCAO = "
                          "coalesce(%1.GRUPO_MANUTENCAO, 2)")
        .arg(ficha);
}

QString TCicloManutencaoSQL::DeItens(const QString &outrasTabelas) const
{
    // outrasTabelas is placed right after the items table and before where, so to add tables it
    // must start with a comma.
    return QStringLiteral(" from OFI_FICHA_SEGUIMENTO FICHA, ") + Tabelas() +
           QStringLiteral(", OFI_CICLO_TAB_PERIODICOS_ITENS ITENS") + outrasTabelas + QStringLiteral(" where ") +
           Condicao(QStringLiteral("FICHA")) + QStringLiteral(" and ") + CondicaoItens(QStringLiteral("FICHA"));
}

QString TCicloManutencaoSQL::DataQuilometragem(bool arredonda) const
{
    // KM_MEDIA is treated as kilometres per month. For example, 15000 km at 1500 km/month gives
    // 300 days after the sale date. Day counts of 10000 or more, or a non-positive average, yield
    // null instead of a date.
    const QString dias = QStringLiteral("(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30)");
    QString data;
    // Only on SQLSERVER does arredonda apply. round(x,0,1) truncates the day count to a whole
    // number before it is added to the sale date.
    if (m_banco == QLatin1String("ORACLE"))
        data = QStringLiteral("to_date(coalesce(B.DTA_PRIMEIRA_VENDA,B.DTA_VENDA) + %1,'dd-mm-yy')").arg(dias);
    else if (m_banco == QLatin1String("SQLSERVER"))
        data = QStringLiteral("cast(coalesce(B.DTA_PRIMEIRA_VENDA,B.DTA_VENDA) + %1 as DATETIME)")
                   .arg(arredonda ? QStringLiteral("round(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30,0,1)")
                                  : dias);
    else
        data = QStringLiteral("cast(coalesce(cast(B.DTA_PRIMEIRA_VENDA as date),cast(B.DTA_VENDA as date)) + %1 as "
                              "DATE)")
                   .arg(dias);
    // Nested so that no database divides by a zero average before it has looked at it.
    return QStringLiteral("case when B.KM_MEDIA > 0 then case when %1 < 10000 then %2 end end").arg(dias, data);
}

// An empty optional tabela means no periodic-table filter is applied.
TSelecaoCiclo::TSelecaoCiclo(const TCicloManutencaoSQL &sql, QString chassi, QString marca, QString familia,
                             QString modelo, std::optional<int> tabela)
    : m_sql(sql), m_chassi(std::move(chassi)), m_marca(std::move(marca)), m_familia(std::move(familia)),
      m_modelo(std::move(modelo)), m_tabela(tabela)
{
}

TComandoSQL TSelecaoCiclo::FiltrosCiclo() const
{
    TComandoSQL c;
    // Each non-empty value appends its condition and its parameter together, keeping the '?' marks
    // and the values aligned; empty values add nothing. For example, marca X and modelo Y give "
    // and OCM.MARCA = ? and OCM.MODELO = ?" with values X, Y.
    const auto filtro = [&c](const QString &valor, const char *condicao) {
        if (!valor.isEmpty()) {
            c.texto += QLatin1String(condicao);
            c.valores << valor;
        }
    };
    filtro(m_marca, " and OCM.MARCA = ?");
    filtro(m_familia, " and OCM.DES_FAMILIA = ?");
    filtro(m_modelo, " and OCM.MODELO = ?");
    if (m_tabela) {
        c.texto += QStringLiteral(" and OCMA.ID_PERIODICO = ?");
        c.valores << *m_tabela;
    }
    return c;
}

TComandoSQL TSelecaoCiclo::Filtros() const
{
    // When PorChassi() holds, only the chassis is filtered, and brand, family, model and table are
    // ignored.
    if (PorChassi())
        return {QStringLiteral(" and FICHA.CHASSI = ?"), {m_chassi}};
    return FiltrosCiclo();
}

TComandoSQL TSelecaoCiclo::NaAgenda() const
{
    if (PorChassi())
        return {QStringLiteral("OFI_FICHA_PERIODICOS.CHASSI = ?"), {m_chassi}};
    // Otherwise the schedule row is matched through a correlated subquery on the follow-up sheet
    // that meets the cycle join. The cycle filters are appended inside the subquery before its
    // closing parenthesis.
    TComandoSQL c{QStringLiteral("OFI_FICHA_PERIODICOS.CHASSI in (select FICHA.CHASSI from OFI_FICHA_SEGUIMENTO FICHA, ") +
                      TCicloManutencaoSQL::Tabelas() +
                      QStringLiteral(" where FICHA.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and ") +
                      m_sql.Condicao(QStringLiteral("FICHA")),
                  {}};
    return c << FiltrosCiclo() << QStringLiteral(")");
}

TComandoSQL TSelecaoCiclo::NaFicha() const
{
    if (PorChassi())
        return {QStringLiteral("OFI_FICHA_SEGUIMENTO.CHASSI = ?"), {m_chassi}};
    // The presence test passed here replaces Condicao's default "sale date is not null". Any of
    // last-revision, first-sale or sale date satisfies it.
    TComandoSQL c{QStringLiteral("exists (select 1 from ") + TCicloManutencaoSQL::Tabelas() + QStringLiteral(" where ") +
                      m_sql.Condicao(QStringLiteral("OFI_FICHA_SEGUIMENTO"),
                                     QStringLiteral("((OFI_FICHA_SEGUIMENTO.DTA_ULTIMA_REVISAO is not null) or "
                                                    "(OFI_FICHA_SEGUIMENTO.DTA_PRIMEIRA_VENDA is not null) or "
                                                    "(OFI_FICHA_SEGUIMENTO.DTA_VENDA is not null))")),
                  {}};
    return c << FiltrosCiclo() << QStringLiteral(")");
}

std::optional<int> CodigoTabelaPeriodico(const QString &texto)
{
    // Blank or whitespace-only text means no table. Spaces are trimmed before parsing, so " 12 "
    // gives 12, while "abc" throws with the untrimmed text in the message.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int codigo = t.toInt(&ok);
    if (!ok)
        throw Exception(QString::fromUtf8("Código de tabela de periódicos inválido: '%1'.").arg(texto));
    return codigo;
}

} // namespace ombrexa
