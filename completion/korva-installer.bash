# bash completion for korva-installer, the KORVA installer: plan and run, run's answers, and the
# names of the product files the answers take.

_korva_installer() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local subcommand="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      plan | run)
        subcommand=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  local products="CONFIG.1KR KRVACON.EXE KRVA.COM VELD.1KR KN.1KR KNMSG.1KR TWS.1KR TWS.100"
  local words
  case $subcommand in
    "") words="plan run --help --version" ;;
    plan) words="--help" ;;
    run)
      case $previous in
        --save | --replace) words=$products ;;
        --rename)
          # NAME=NEW: the name, then the new name is the user's to type.
          words=$(printf '%s= ' $products)
          compopt -o nospace 2>/dev/null
          ;;
        *) words="--save --replace --rename --save-all --replace-all --dry-run --help" ;;
      esac
      ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}

complete -F _korva_installer korva-installer
