#pragma once
// The validators of the forms, registered by the form key of the switch they
// guard. A form key without a validator cannot be switched ON; the tool says
// so instead.

namespace kalto::validation {

// Registers every form validator there is.
void RegisterFormValidators();

}  // namespace kalto::validation
