#pragma once

#include "platform/db/alargamento_parametros.h"

#include <QMetaType>
#include <QSqlRecord>
#include <QString>

#include <firebird/Interface.h>

#include <cstring>
#include <vector>

// Statements prepared on a connection, the layout of their messages, and the pool DriverFirebird keeps them in
// (DriverFirebird::Dados: Obtem, Devolve, MontaEntrada, NomeColacao).
namespace ombrexa::firebird {

class Status;

constexpr unsigned kDialeto = 3;

struct Coluna {
    unsigned tipo = 0;
    int escala = 0;
    QMetaType::Type meta = QMetaType::UnknownType;
    unsigned comprimento = 0;
    unsigned deslocamento = 0;
    unsigned deslocamentoNulo = 0;
    int subtipo = 0;
    unsigned charset = 0;
};

bool TipoComCursor(unsigned tipo);
// Statements worth keeping prepared; definitions and the like are released after their single run.
bool TipoReutilizavel(unsigned tipo);

// Values in a message's buffer, whatever its alignment.
template <typename T> T Le(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void Escreve(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

std::vector<Coluna> Colunas(Status &st, Firebird::IMessageMetadata *meta);

// A statement prepared on the connection, with the layout of its messages.
struct Preparado {
    QString sql;
    Firebird::IStatement *comando = nullptr;
    unsigned tipo = 0;
    Firebird::IMessageMetadata *entradaOriginal = nullptr;
    // The parameters as we send them: fixed-width text goes as variable text so that no value is cut or padded
    // on its way in, and a parameter's room for text grows with the longest value bound to it.
    Firebird::IMessageMetadata *entrada = nullptr;
    std::vector<Coluna> parametros;
    std::vector<unsigned char> bufferEntrada;
    // Kept between executions so that binding allocates nothing: each parameter's room, and the UTF-8 of text
    // that had to be measured before it was written.
    std::vector<unsigned> comprimentos;
    std::vector<QByteArray> textos;
    // What each text parameter of the statement as written holds as the engine described it (characters, or bytes
    // for a one-byte set; kSemLimite for any other parameter), and its character set and collation: a longer value
    // is compared through a wider parameter (see Alarga). A widened statement carries those of the one it was made
    // from.
    std::vector<unsigned> capacidades;
    std::vector<unsigned> tiposTexto;
    // A widened statement: the text it was made from, and how far each parameter was widened (Alargamento).
    QString original;
    std::vector<Alargamento> alargamentos;
    Firebird::IMessageMetadata *saida = nullptr;
    std::vector<Coluna> colunas;
    std::vector<unsigned char> bufferSaida;
    QSqlRecord registro;
    // A statement that failed is prepared afresh next time: the failure may come from metadata changed since
    // (a trigger or a table altered by another connection), which a new preparation sees.
    bool descartar = false;

    void Libera(Status &st);
};

} // namespace ombrexa::firebird
