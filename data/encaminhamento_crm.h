#pragma once

namespace ombrexa {

// Who receives the contacts a distribution generates, and whose claim comes first when the customer has both a
// salesperson of his own and a last user who attended him.
enum class TTipoEncaminhamento { Operador, Vendedor, Ambos };
enum class TPrioridadeEncaminhamento { UltimoUsuario, VendedorCadastroCliente };

} // namespace ombrexa
