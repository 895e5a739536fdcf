#pragma once

#include "integrations/comando_sql.h"

#include <QString>
#include <optional>

namespace ombrexa {

// The statements' pieces of the maintenance cycle by database kind. A vehicle (alias `ficha` of
// OFI_FICHA_SEGUIMENTO) matches a cycle table through VEI_MODELO MO, VEI_FAMILIA FAM, OFI_CICLO_MODELO OCM and
// OFI_CICLO_MODELO_ANO OCMA; its items are the OFI_CICLO_TAB_PERIODICOS_ITENS ITENS of that table and of its
// maintenance group (group 2 when it has none).
class TCicloManutencaoSQL {
public:
    explicit TCicloManutencaoSQL(QString bancoDados) : m_banco(std::move(bancoDados)) {}

    // The four tables of the match besides the vehicle, "VEI_MODELO MO, ...".
    static QString Tabelas();
    // The sale date: the first sale, else the sale (as dates on Firebird, whose columns hold time stamps).
    QString DataVenda(const QString &ficha) const;
    // The date plus the months, in the month arithmetic of the database kind.
    QString SomaMeses(const QString &meses, const QString &data) const;
    // The conditions of the match; presencaVenda replaces the last one ("the sale date is present").
    QString Condicao(const QString &ficha, const QString &presencaVenda = QString()) const;
    // The items of the vehicle's cycle table and group.
    static QString CondicaoItens(const QString &ficha);
    // "from" the vehicle FICHA, the match, the items ITENS and the other tables given, "where" the match and the
    // items; the caller goes on with " and ...".
    QString DeItens(const QString &outrasTabelas = QString()) const;
    // The date a schedule row's mileage is reached at the vehicle's average (B), or null; arredonda truncates the
    // day count on SQL Server.
    QString DataQuilometragem(bool arredonda) const;
    const QString &Banco() const { return m_banco; }

private:
    QString m_banco;
};

// The vehicles a schedule rebuild works on: one chassis, or every vehicle matching a cycle under the filters that
// are not empty.
class TSelecaoCiclo {
public:
    TSelecaoCiclo(const TCicloManutencaoSQL &sql, QString chassi, QString marca, QString familia, QString modelo,
                  std::optional<int> tabela);

    bool PorChassi() const { return !m_chassi.isEmpty(); }
    // " and ..." on a statement that joins the cycle tables with the vehicle as FICHA.
    TComandoSQL Filtros() const;
    // "CHASSI = ?" or "CHASSI in (select ...)" for statements on OFI_FICHA_PERIODICOS.
    TComandoSQL NaAgenda() const;
    // "CHASSI = ?" or "exists (select 1 ...)" for statements on OFI_FICHA_SEGUIMENTO.
    TComandoSQL NaFicha() const;

private:
    TComandoSQL FiltrosCiclo() const;

    const TCicloManutencaoSQL &m_sql;
    QString m_chassi, m_marca, m_familia, m_modelo;
    std::optional<int> m_tabela;
};

// The code of a cycle table given as text: blanks around it are ignored, an empty text is no filter, anything
// but a whole number raises with a clear message.
std::optional<int> CodigoTabelaPeriodico(const QString &texto);

} // namespace ombrexa
