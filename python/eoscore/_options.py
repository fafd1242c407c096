"""The list forms of talvor fit's options, read for python3 -m eoscore and
the manifests of eoscore.fit_manifest: NAME=VALUE lists and row lists."""

from typing import Dict, List


class OptionError(ValueError):
    """A list that is not in its option's form; the message names the option."""


def assignments(option: str, texts) -> Dict[str, float]:
    """'Vo=46.5,Ko=300' (texts: one or several) as {'Vo': 46.5, 'Ko': 300.0}."""
    out: Dict[str, float] = {}
    for text in [texts] if isinstance(texts, str) else texts:
        for item in text.split(","):
            name, equals, value = item.partition("=")
            try:
                if not equals or not name.strip():
                    raise ValueError
                number = float(value)
            except ValueError:
                raise OptionError(f"{option}: '{item}' is not NAME=VALUE") from None
            if name.strip() in out:
                raise OptionError(f"{option}: {name.strip()} given twice")
            out[name.strip()] = number
    return out


def rows(option: str, text: str) -> List[int]:
    """'3,7-9' (1-based rows and ranges) as 0-based indices."""
    out: List[int] = []
    for item in text.split(","):
        first, dash, last = item.strip().partition("-")
        try:
            low = int(first)
            high = int(last) if dash else low
        except ValueError:
            raise OptionError(f"{option}: '{item}' is not a row or a range of rows") from None
        if low < 1 or high < low:
            raise OptionError(f"{option}: '{item}' is not a range of rows from 1")
        out.extend(range(low - 1, high))
    return out
